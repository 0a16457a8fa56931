// One simulation of one block, call by call in the host's order.
#include "sim/simulation.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "plenvask/frame_data.h"
#include "plenvask/host_flags.h"
#include "sim/codegen_record.h"
#include "sim/number_text.h"
#include "sim/signal_elements.h"
#include "sim/sim_errors.h"

namespace plenvask::sim {

namespace {

// Takes a block through its calls: initialise(), propagate(), declareWork(), start(), the steps
// and finish(). The settings in setup_ are proposed to the ports, and the block is refused if it
// settles them otherwise. start() allocates the storage and records the port layouts in
// dataInput_, resetInput_ and output_; the steps work straight on that memory, so none may come
// before it. Outcomes of the block's calls go through check(), which passes warnings on and turns
// failures into exceptions.
constexpr int32_t DATA_PORT = 0;
constexpr int32_t RESET_PORT = 1;
constexpr int32_t OUTPUT_PORT = 0;

}  // namespace

Simulation::Simulation(KobEntry entry, std::string sfcnName, SimulationSetup setup,
                       WarningSink warnings)
    : host_(entry, std::move(sfcnName)), setup_(std::move(setup)), warnings_(std::move(warnings)) {
  std::vector<kit::Array> params;
  for (double value : setup_.params) params.push_back(kit::makeScalar(value));
  host_.setParams(std::move(params));
}

// Warnings go out before either throw, so those given ahead of a failure are not lost. Where a
// call both raised and set an error message, the raised text is the one reported.
void Simulation::check(const kit::CallOutcome& outcome, long step) {
  for (const std::string& warning : outcome.warnings) warnings_(step, warning);
  if (outcome.raised) throw SimulationError(outcome.raisedText);
  if (outcome.hasErrorMessage) throw SimulationError(outcome.errorMessage);
}

void Simulation::initialise() {
  const kit::InitOutcome outcome = host_.initialise();
  // Stored before the check, so the sizes are there even when the call failed.
  sizes_ = outcome.sizes;
  check(outcome);
  const BlockRecord* S = host_.record();
  const int32_t inputs = S->sizes.numInputPorts;
  const int32_t declared = S->sizes.numParams, given = S->numParamsGiven;
  // A block that stopped its set-up at a parameter count it does not take.
  if (inputs < 1 && declared > 0 && declared != given)
    throw SimulationError("the block takes " + std::to_string(declared) + " dialog parameters, " +
                          std::to_string(given) + " given");
  if (inputs < 1 || inputs > 2)
    throw SimulationError("the block declares " + std::to_string(inputs) +
                          " input ports; the host feeds a data input and an optional reset input");
  if (S->sizes.numOutputPorts < 1) throw SimulationError("the block declares no output port");
  // Marks each output type as open, so that propagate() can tell the types the block sets from
  // those it leaves alone.
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    host_.output(port).dataType = kit::DTYPE_OPEN;
}

bool Simulation::hasResetInput() const {
  return host_.record()->sizes.numInputPorts > 1;
}

void Simulation::propagate() {
  const bool reset = hasResetInput();
  // A block with dimension methods is offered the full dimensions; any other is offered the width
  // alone and learns nothing of rows and columns.
  const bool dimsMethods = (host_.record()->sizes.portFlags & PORT_FLAG_DIMS_METHODS) != 0;
  auto proposeDims = [&](int32_t port, const kit::Dims& dims) {
    check(dimsMethods ? host_.callWithDims(FLAG_INPUT_DIMS, port, dims)
                      : host_.callWithValue(FLAG_INPUT_WIDTH, port, dims.width));
  };

  check(host_.callWithValue(FLAG_INPUT_FRAME_DATA, DATA_PORT,
                            setup_.frames ? FRAMES_YES : FRAMES_NO));
  if (reset) check(host_.callWithValue(FLAG_INPUT_FRAME_DATA, RESET_PORT, FRAMES_NO));

  proposeDims(DATA_PORT, setup_.dataDims);
  // The reset input is proposed as a single element and, above, as carrying no frames, whatever
  // the data input is.
  if (reset) proposeDims(RESET_PORT, kit::Dims::vector(1));

  check(host_.callWithValue(FLAG_INPUT_DATA_TYPE, DATA_PORT, setup_.dataType));
  if (reset) check(host_.callWithValue(FLAG_INPUT_DATA_TYPE, RESET_PORT, setup_.resetType));
  // Comes after the data type calls, in which the block may set its output types. Only those still
  // open become double.
  const BlockRecord* S = host_.record();
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    if (host_.output(port).dataType == kit::DTYPE_OPEN) host_.output(port).dataType = DTYPE_DOUBLE;

  // Proposed for the data input only. A reset input that still inherits its complexity is made
  // real by the loop that follows.
  check(host_.callWithValue(FLAG_INPUT_COMPLEXITY, DATA_PORT, setup_.complex ? CPLX_YES : CPLX_NO));
  // Whatever is still inherited is real.
  for (int32_t port = 0; port < S->sizes.numInputPorts; ++port)
    if (host_.input(port).complexSignal == CPLX_INHERITED)
      host_.input(port).complexSignal = CPLX_NO;
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    if (host_.output(port).complexSignal == CPLX_INHERITED)
      host_.output(port).complexSignal = CPLX_NO;

  proposeSampleTimes();
  check(host_.call(FLAG_CHECK_SAMPLE_TIMES));
  checkSettled();
}

void Simulation::proposeSampleTimes() {
  BlockRecord* S = host_.record();
  // Sample times are proposed port by port only to a block that declared them port-based.
  if (S->sizes.numSampleTimes != PORT_BASED_SAMPLE_TIMES) return;
  for (int32_t port = 0; port < S->sizes.numInputPorts; ++port)
    check(host_.callWithSampleTime(FLAG_INPUT_SAMPLE_TIME, port, setup_.sampleTime,
                                   setup_.offsetTime));
  // Follows the inputs, because the block may settle an output's sample time while it answers for
  // an input. Only outputs that still inherit are proposed one.
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    if (host_.output(port).sampleTime == INHERITED_ST)
      check(host_.callWithSampleTime(FLAG_OUTPUT_SAMPLE_TIME, port, setup_.sampleTime,
                                     setup_.offsetTime));
}

// Compares what the block made of the ports with what was proposed, after the last proposal and
// before anything is allocated. The steps write the data port in the layout settled here, so a
// different width, type or complexity has to stop the simulation.
void Simulation::checkSettled() {
  const BlockRecord* S = host_.record();
  const InputPortRecord& data = host_.input(DATA_PORT);
  if (data.width != setup_.dataDims.width || data.dataType != setup_.dataType ||
      (data.complexSignal == CPLX_YES) != setup_.complex)
    throw SimulationError("the block settled the data input as " +
                          kit::toString(host_.inputDims(0)) + ", " + dataTypeName(data.dataType) +
                          (data.complexSignal == CPLX_YES ? ", complex" : ", real") +
                          ", which differs from the input given");
  if (hasResetInput() && host_.input(RESET_PORT).width != 1)
    throw SimulationError("the block settled the reset input with " +
                          std::to_string(host_.input(RESET_PORT).width) + " elements, not 1");
  // A negative width is one still open, for which no signal could be allocated.
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    if (host_.output(port).width < 0)
      throw SimulationError("the block left the width of output port " + std::to_string(port) +
                            " open");
}

void Simulation::writeCodegen(std::ostream& out) {
  // Drops the service calls of earlier flags, so that the record shows only those of this one.
  host_.clearServiceCalls();
  const kit::CallOutcome outcome = host_.call(FLAG_CODEGEN);
  out << renderCodegenRecord(host_.serviceCalls());
  // Flushed before the check, which may throw.
  out.flush();
  check(outcome);
}

void Simulation::declareWork() {
  check(host_.call(FLAG_CHECK_PARAMETERS));
  check(host_.call(FLAG_WORK_WIDTHS));
}

void Simulation::start() {
  const BlockRecord* S = host_.record();
  // Work widths are due by the end of declareWork(), so one that is still negative is refused
  // before the allocation.
  for (int32_t index = 0; index < S->numWorkVectors; ++index)
    if (S->workVectors[index].width < 0)
      throw SimulationError("the block left the width of work vector " + std::to_string(index) +
                            " open");
  // Has to precede the layouts below, which copy the signal pointers it sets.
  allocateStorage();
  // One lambda serves input and output ports; the cast drops any const of the signal pointer,
  // since the host itself writes the inputs.
  auto layoutOf = [](auto& port) {
    return PortSignal{const_cast<void*>(static_cast<const void*>(port.signal)),
                      static_cast<size_t>(port.width), port.dataType,
                      port.complexSignal == CPLX_YES};
  };
  dataInput_ = layoutOf(host_.input(DATA_PORT));
  // Without a reset input the layout's data stays null, which compute() tests before it writes a
  // reset value.
  if (hasResetInput()) resetInput_ = layoutOf(host_.input(RESET_PORT));
  output_ = layoutOf(host_.output(OUTPUT_PORT));
  // The block's sample time is taken from the data input, and set before the start call so that it
  // is in place when that runs.
  host_.setBlockSampleTime(host_.input(DATA_PORT).sampleTime);
  check(host_.call(FLAG_START));
  check(host_.call(FLAG_INITIALIZE_CONDITIONS));
}

// Bytes of the signals and work vectors as the host kit allocates them.
size_t Simulation::storageBytes() const {
  // Serves the message of a failed allocation. A complex double vector of width 3 counts 3 * 2 * 8
  // = 48 bytes; a width still negative counts as 0.
  const BlockRecord* S = host_.record();
  size_t bytes = 0;
  auto add = [&bytes](int32_t width, bool complex, int32_t dtype) {
    bytes += static_cast<size_t>(std::max(width, 0)) * (complex ? 2 : 1) * kit::dataTypeSize(dtype);
  };
  for (int32_t port = 0; port < S->sizes.numInputPorts; ++port)
    add(S->inputPorts[port].width, S->inputPorts[port].complexSignal == CPLX_YES,
        S->inputPorts[port].dataType);
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    add(S->outputPorts[port].width, S->outputPorts[port].complexSignal == CPLX_YES,
        S->outputPorts[port].dataType);
  for (int32_t index = 0; index < S->numWorkVectors; ++index)
    add(S->workVectors[index].width, S->workVectors[index].complexSignal == CPLX_YES,
        S->workVectors[index].dataType);
  return bytes;
}

void Simulation::allocateStorage() {
  try {
    host_.allocateWorkVectors();
    host_.allocateSignals();
  } catch (const std::bad_alloc&) {
    throw ResourceError("cannot allocate " + std::to_string(storageBytes()) +
                        " bytes for the block's signals and work vectors");
  }
}

// Takes the step's parts as doubles, real and imaginary in turn for a complex port, and returns a
// reference to outputValues_, which the next call overwrites.
const std::vector<double>& Simulation::compute(const std::vector<double>& data, double reset) {
  // Counted first, so that the first step is 1 and whatever goes wrong in a step is told with its
  // own number. A step that fails stays counted.
  ++stepCount_;
  // Every part of the port is written at every step, from exactly as many
  // parts: a source that gives another count is a fault of the host's.
  const size_t parts = dataInput_.elements * (dataInput_.complex ? 2 : 1);
  // Checked before the copy, which would otherwise read past the end of a short vector. A complex
  // input of 4 elements takes 8 parts.
  if (data.size() != parts)
    throw std::invalid_argument("step " + std::to_string(stepCount_) + ": the data input takes " +
                                std::to_string(parts) + " parts, the step has " +
                                std::to_string(data.size()));
  // Doubles already lie as the port holds them and are copied in one piece; other types are
  // converted part by part.
  if (dataInput_.dataType == DTYPE_DOUBLE)
    std::memcpy(dataInput_.data, data.data(), parts * sizeof(double));
  else
    for (size_t i = 0; i < parts; ++i)
      storeElement(dataInput_.data, i, dataInput_.dataType, data[i]);
  if (resetInput_.data != nullptr) storeElement(resetInput_.data, 0, resetInput_.dataType, reset);

  check(host_.call(FLAG_OUTPUTS, 0), stepCount_);

  // Sized in parts, not elements: a complex output of 3 elements gives 6 values.
  outputValues_.resize(output_.elements * (output_.complex ? 2 : 1));
  if (output_.dataType == DTYPE_DOUBLE)
    std::memcpy(outputValues_.data(), output_.data, outputValues_.size() * sizeof(double));
  else
    for (size_t i = 0; i < outputValues_.size(); ++i)
      outputValues_[i] = loadElement(output_.data, i, output_.dataType);
  return outputValues_;
}

// Joins the output elements with commas. For a complex output, element 1 is made from values 2 and
// 3.
std::string Simulation::step(const std::vector<double>& data, double reset) {
  const std::vector<double>& values = compute(data, reset);
  std::string line;
  for (size_t i = 0; i < output_.elements; ++i) {
    if (i > 0) line += ',';
    const int32_t dtype = output_.dataType;
    if (output_.complex)
      line += formatComplexElement(dtype, values[2 * i], values[2 * i + 1]);
    else
      line += formatElement(dtype, values[i]);
  }
  return line;
}

OutputShape Simulation::outputShape() const {
  return {host_.outputDims(OUTPUT_PORT), output_.dataType, output_.complex};
}

void Simulation::finish(bool afterFailure) {
  if (finished_) return;
  // Set before the call, so that a failure thrown from it cannot lead to a second finish call.
  finished_ = true;
  const kit::CallOutcome outcome = host_.call(FLAG_FINISH);
  // After a failure the outcome is dropped, warnings included, so that the earlier error stays the
  // one reported.
  if (!afterFailure) check(outcome, 0);
}

// The step without copies: the caller fills the port memory beforehand and reads the output port
// afterwards. It shares its count with compute(), so the numbering holds if the two are mixed.
void Simulation::stepSignals() {
  ++stepCount_;
  check(host_.call(FLAG_OUTPUTS, 0), stepCount_);
}

}  // namespace plenvask::sim
