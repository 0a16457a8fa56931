// Fuzz target: port attribute propagation and port sample times. After the
// initialisation call with random valid parameters, a random sequence of the host's
// propagation and sample-time calls (flags 113, 114, 120, 122, 123, 126, 127,
// 128, 101 and, once the data input is settled, 111), with values a host may
// send. A refused call is retried later, as a host may. Then the host
// re-proposes every attribute as it stands; when the block accepts them all,
// the work widths are declared, storage is allocated at exactly the declared
// sizes, and output steps must run without a message, a raise or a warning.
// AddressSanitizer catches any read of a dimension a port does not have and
// any access outside a signal or work vector.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entry/plenvask.h"
#include "fuzz_support.h"
#include "kit/block_host.h"
#include "plenvask/frame_data.h"
#include "plenvask/host_constants.h"

namespace {

using fuzzsupport::Input;
using fuzzsupport::require;
using plenvask::kit::BlockHost;
using plenvask::kit::CallOutcome;
using plenvask::kit::Dims;

constexpr int MAX_CALLS = 32;
constexpr int MAX_STEPS = 6;

// What the host has done so far, for the failure message; with FUZZ_TRACE
// set, each step is also printed as it happens (to follow a sanitizer report).
struct Trace {
  std::string text;
  bool print = std::getenv("FUZZ_TRACE") != nullptr;
  void add(const std::string& step) {
    text += step + "; ";
    if (print) std::fprintf(stderr, "trace: %s\n", step.c_str());
  }
};

void requireClean(const CallOutcome& outcome, const char* what, const Trace& trace) {
  require(!outcome.raised, what, "raised \"" + outcome.raisedText + "\" after " + trace.text);
  require(outcome.warnings.empty(), what,
          "warned \"" + (outcome.warnings.empty() ? "" : outcome.warnings[0]) + "\" after " +
              trace.text);
}

// A shape a host may propose: 1-D or 2-D (now and then 3-D), small sizes
// including 0, now and then one size still open.
Dims drawDims(Input& in) {
  const int kind = in.range<int>(0, 9);
  const auto size = [&] { return in.range<int>(0, 15) == 0 ? 0 : in.range<int32_t>(1, 5); };
  if (kind <= 2) return Dims::vector(in.range<int>(0, 7) == 0 ? in.range<int32_t>(0, 300) : size());
  if (kind == 3) {
    const int32_t a = size(), b = size(), c = size();
    return {a * b * c, 3, {a, b, c}};
  }
  if (kind == 4)
    return Dims::matrix(in.flag() ? DYN_SIZED : size(), in.flag() ? DYN_SIZED : size());
  return Dims::matrix(size(), size());
}

double drawSampleTime(Input& in) {
  static const double TIMES[] = {INHERITED_ST, 0.0, 0.5, 1.0, 0.1, 2.0, -2.0};
  return in.pick(TIMES);
}
double drawOffset(Input& in) {
  static const double OFFSETS[] = {0.0, 0.0, 0.1, 0.25};
  return in.pick(OFFSETS);
}
int32_t drawDataType(Input& in) {
  return in.range<int>(0, 2) != 0 ? DTYPE_DOUBLE : in.range<int32_t>(DTYPE_DOUBLE, DTYPE_LAST);
}

bool dataInputSettled(const BlockHost& host) {
  const InputPortRecord& input = host.record()->inputPorts[0];
  return input.width >= 0 && input.numDims >= 1 && inputFrameData(&input) != FRAMES_INHERITED &&
         input.complexSignal != CPLX_INHERITED;
}

std::string dimsText(const Dims& dims) {
  return plenvask::kit::toString(dims);
}

// One call of the random sequence; a refusal is cleared, as a host that
// proposes again clears it.
void randomCall(Input& in, BlockHost& host, Trace& trace) {
  const BlockRecord* S = host.record();
  const int32_t inputs = S->sizes.numInputPorts;
  const int32_t inputPort = inputs > 1 && in.range<int>(0, 3) == 0 ? 1 : 0;
  CallOutcome outcome;
  switch (in.range<int>(0, 9)) {
    case 0: {
      const int32_t dtype = drawDataType(in);
      trace.add("113 port " + std::to_string(inputPort) + " type " + std::to_string(dtype));
      outcome = host.callWithValue(113, inputPort, dtype);
      break;
    }
    case 1: {
      const int32_t dtype = drawDataType(in);
      trace.add("114 type " + std::to_string(dtype));
      outcome = host.callWithValue(114, 0, dtype);
      break;
    }
    case 2: {
      const int32_t complexity = in.flag() ? CPLX_YES : CPLX_NO;
      trace.add("120 port " + std::to_string(inputPort) + " complexity " +
                std::to_string(complexity));
      outcome = host.callWithValue(120, inputPort, complexity);
      break;
    }
    case 3: {
      const double t = drawSampleTime(in), o = drawOffset(in);
      trace.add("122 port " + std::to_string(inputPort) + " time " + std::to_string(t));
      outcome = host.callWithSampleTime(122, inputPort, t, o);
      break;
    }
    case 4: {
      const double t = drawSampleTime(in), o = drawOffset(in);
      trace.add("123 time " + std::to_string(t));
      outcome = host.callWithSampleTime(123, 0, t, o);
      break;
    }
    case 5: {
      const Dims dims = inputPort == 1 && in.flag() ? Dims::vector(1) : drawDims(in);
      trace.add("126 port " + std::to_string(inputPort) + " " + dimsText(dims));
      outcome = host.callWithDims(126, inputPort, dims);
      break;
    }
    case 6: {
      const Dims dims = drawDims(in);
      trace.add("127 " + dimsText(dims));
      outcome = host.callWithDims(127, 0, dims);
      break;
    }
    case 7: {
      const int32_t frame = in.flag() ? FRAMES_YES : FRAMES_NO;
      trace.add("128 port " + std::to_string(inputPort) + " frame " + std::to_string(frame));
      outcome = host.callWithValue(128, inputPort, frame);
      break;
    }
    case 8:
      trace.add("101");
      outcome = host.call(101);
      break;
    default:
      if (!dataInputSettled(host)) return;
      trace.add("111");
      outcome = host.call(111);
      break;
  }
  requireClean(outcome, "propagation call", trace);
  if (outcome.hasErrorMessage) trace.add("refused \"" + outcome.errorMessage + "\"");
  host.clearErrorMessage();
}

// The host proposes every attribute again as it stands, giving open ones a
// default; true when the block accepts all of them.
bool confirmAttributes(BlockHost& host, Trace& trace) {
  BlockRecord* S = host.record();
  const int32_t inputs = S->sizes.numInputPorts;
  if (inputs < 1 || S->sizes.numOutputPorts != 1) return false;
  const auto ok = [&](const CallOutcome& outcome, const std::string& step) {
    trace.add("confirm " + step);
    requireClean(outcome, "confirming call", trace);
    if (outcome.hasErrorMessage) trace.add("refused \"" + outcome.errorMessage + "\"");
    return !outcome.hasErrorMessage;
  };
  for (int32_t port = 0; port < inputs; ++port) {
    const int32_t frame = inputFrameData(&S->inputPorts[port]);
    const int32_t settled = frame == FRAMES_INHERITED ? FRAMES_NO : frame;
    if (!ok(host.callWithValue(128, port, settled), "128")) return false;
  }
  const int32_t complexity = S->inputPorts[0].complexSignal;
  if (!ok(host.callWithValue(120, 0, complexity == CPLX_YES ? CPLX_YES : CPLX_NO), "120"))
    return false;
  if (!ok(host.callWithValue(113, 0, S->inputPorts[0].dataType), "113")) return false;
  if (inputs > 1 && !ok(host.callWithValue(113, 1, S->inputPorts[1].dataType), "113 reset"))
    return false;
  for (int32_t port = 0; port < inputs; ++port) {
    Dims dims = host.inputDims(port);
    if (dims.width < 0 || dims.numDims < 1) dims = Dims::vector(port == 0 ? 3 : 1);
    if (!ok(host.callWithDims(126, port, dims), "126 " + dimsText(dims))) return false;
  }
  const Dims outputDims = host.outputDims(0);
  if (outputDims.width >= 0 && !ok(host.callWithDims(127, 0, outputDims), "127")) return false;
  for (int32_t port = 0; port < inputs; ++port) {
    const double t = S->inputPorts[port].sampleTime;
    if (t == INHERITED_ST && !ok(host.callWithSampleTime(122, port, 1.0, 0.0), "122")) return false;
  }
  if (!ok(host.call(101), "101")) return false;
  // Every port now has a shape the block agreed to.
  for (int32_t port = 0; port < inputs; ++port)
    if (S->inputPorts[port].width < 0) return false;
  return S->outputPorts[0].width >= 0;
}

// Storage of exactly the declared sizes, so that any access outside it is
// seen by AddressSanitizer (the kit's own buffers are padded).
struct ExactStorage {
  std::vector<std::unique_ptr<uint8_t[]>> blocks;

  void* allocate(int32_t width, int32_t dtype, int32_t complexity) {
    const size_t parts = complexity == CPLX_YES ? 2 : 1;
    const size_t bytes =
        static_cast<size_t>(width > 0 ? width : 0) * parts * plenvask::kit::dataTypeSize(dtype);
    blocks.push_back(std::make_unique<uint8_t[]>(bytes));
    return blocks.back().get();
  }
};

void fillInput(Input& in, InputPortRecord& port) {
  const size_t parts = port.complexSignal == CPLX_YES ? 2 : 1;
  const size_t count = static_cast<size_t>(port.width) * parts;
  auto* bytes = static_cast<uint8_t*>(const_cast<void*>(port.signal));
  if (port.dataType == DTYPE_DOUBLE) {
    for (size_t i = 0; i < count; ++i) {
      const double value = in.edgyDouble();
      std::memcpy(bytes + i * sizeof value, &value, sizeof value);
    }
  } else if (port.dataType == DTYPE_SINGLE) {
    for (size_t i = 0; i < count; ++i) {
      const float value = static_cast<float>(in.edgyDouble());
      std::memcpy(bytes + i * sizeof value, &value, sizeof value);
    }
  } else {
    const size_t total = count * plenvask::kit::dataTypeSize(port.dataType);
    for (size_t i = 0; i < total; ++i) bytes[i] = in.byte();
  }
}

void runSimulation(Input& in, BlockHost& host, Trace& trace) {
  BlockRecord* S = host.record();
  trace.add("111");
  CallOutcome widths = host.call(111);
  requireClean(widths, "work widths", trace);
  require(!widths.hasErrorMessage, "work widths refused settled attributes",
          widths.errorMessage + " after " + trace.text);
  ExactStorage storage;
  for (int32_t port = 0; port < S->sizes.numInputPorts; ++port) {
    InputPortRecord& input = S->inputPorts[port];
    input.signal = storage.allocate(input.width, input.dataType, input.complexSignal);
  }
  OutputPortRecord& output = S->outputPorts[0];
  output.signal = storage.allocate(output.width, output.dataType, output.complexSignal);
  for (int32_t i = 0; i < S->numWorkVectors; ++i) {
    WorkVectorRecord& vector = S->workVectors[i];
    vector.data = storage.allocate(vector.width, vector.dataType, vector.complexSignal);
  }
  trace.add("117");
  const CallOutcome start = host.call(117);
  requireClean(start, "start", trace);
  if (start.hasErrorMessage) return;  // the host stops: a continuous running block
  trace.add("102");
  const CallOutcome init = host.call(102);
  requireClean(init, "initial conditions", trace);
  require(!init.hasErrorMessage, "initial conditions refused", init.errorMessage);
  const int steps = in.range<int>(1, MAX_STEPS);
  for (int step = 0; step < steps; ++step) {
    for (int32_t port = 0; port < S->sizes.numInputPorts; ++port)
      fillInput(in, S->inputPorts[port]);
    trace.add("104");
    const CallOutcome outcome = host.call(104, in.flag() ? -2 : 0);
    requireClean(outcome, "output step", trace);
    require(!outcome.hasErrorMessage, "output step set a message",
            outcome.errorMessage + " after " + trace.text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  BlockHost host(kobFunction);
  const double fcn = in.flag() ? 1.0 : 0.0;
  const double running = in.flag() ? 1.0 : 0.0;
  const double reset = in.flag() ? 1.0 : 0.0;
  host.setParamValues({fcn, running, reset});
  Trace trace;
  trace.add("params " + std::to_string(fcn) + " " + std::to_string(running) + " " +
            std::to_string(reset));
  const plenvask::kit::InitOutcome init = host.initialise();
  require(!init.raised && !init.hasErrorMessage, "set-up with valid parameters",
          init.raisedText + init.errorMessage);

  const int calls = in.range<int>(0, MAX_CALLS);
  for (int i = 0; i < calls && !in.empty(); ++i) randomCall(in, host, trace);
  if (confirmAttributes(host, trace)) runSimulation(in, host, trace);
  return 0;
}
