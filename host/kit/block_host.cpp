// The host kit's block record: the host's storage behind it, its services
// (each logged; a script may leave them out or make them refuse) and the
// calls of the entry.
#include "kit/block_host.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace plenvask::kit {

namespace {

// Storage of this many bytes or more is mapped from the system, whose pages
// arrive cleared when they are first touched: each page is cleared once, and
// taken only when used; from the heap, it would be cleared once more here.
constexpr size_t MAPPED_BYTES = size_t{1} << 20;
constexpr size_t HUGE_PAGE = size_t{2} << 20;

// Frees a block from the heap, or unmaps a mapped one of `mapped` bytes.
struct BufferDeleter {
  size_t mapped = 0;
  void operator()(void* block) const {
    if (mapped > 0)
      munmap(block, mapped);
    else
      std::free(block);
  }
};
using AlignedBuffer = std::unique_ptr<void, BufferDeleter>;

// Zeroed storage aligned to 64 bytes; a large block in huge pages where the
// system gives them (advice only).
AlignedBuffer allocateZeroed(size_t bytes) {
  const size_t rounded = std::max<size_t>(64, (bytes + 63) / 64 * 64);
  if (rounded >= MAPPED_BYTES) {
    void* block =
        mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    if (rounded >= HUGE_PAGE) madvise(block, rounded, MADV_HUGEPAGE);
    return AlignedBuffer(block, BufferDeleter{rounded});
  }
  void* block = std::aligned_alloc(64, rounded);
  if (block == nullptr) throw std::bad_alloc();
  std::memset(block, 0, rounded);
  return AlignedBuffer(block);
}

// Copies the sizes, so the log keeps them after the call. A null dims with a positive numDims
// gives an empty list, which acceptableDims then refuses for its length.
Dims dimsOf(const PortDimsDesc* desc) {
  Dims dims{desc->width, desc->numDims, {}};
  if (desc->numDims > 0 && desc->dims != nullptr)
    dims.dims.assign(desc->dims, desc->dims + desc->numDims);
  return dims;
}

// A descriptor the host accepts: open, or numDims known sizes whose product
// is the width (any of them may still be DYN_SIZED).
bool acceptableDims(const Dims& dims) {
  if (dims.numDims == DYN_SIZED) return true;
  if (dims.numDims < 1 || static_cast<int32_t>(dims.dims.size()) != dims.numDims) return false;
  // 64 bits hold the product of two int32 factors, and testing after each step keeps the next
  // multiplication in range.
  int64_t product = 1;
  bool open = false;
  for (int32_t size : dims.dims) {
    if (size == DYN_SIZED)
      open = true;
    else if (size < 0)
      return false;
    else
      product *= size;
    if (product > INT32_MAX) return false;
  }
  // Sizes 2 and 3 need width 6. With a size still open the product is unknown, so DYN_SIZED or any
  // width from 0 up passes.
  return open ? dims.width == DYN_SIZED || dims.width >= 0 : dims.width == product;
}

void initInputPort(InputPortRecord& port) {
  port = InputPortRecord{};
  port.width = DYN_SIZED;
  port.numDims = DYN_SIZED;
  port.dataType = DTYPE_DOUBLE;
  port.complexSignal = CPLX_NO;
  port.sampleTime = INHERITED_ST;
}

void initOutputPort(OutputPortRecord& port) {
  port = OutputPortRecord{};
  port.width = DYN_SIZED;
  port.numDims = DYN_SIZED;
  port.dataType = DTYPE_DOUBLE;
  port.complexSignal = CPLX_NO;
  port.sampleTime = INHERITED_ST;
}

}  // namespace

// The storage behind the record. The record's pointers lead into these members, so a vector that
// may reallocate has to be published again, as the resize functions do.
struct BlockHost::State {
  BlockHost* host = nullptr;
  std::string sfcnName;
  std::string blockPath = "model/block";
  HostServiceTable services{};
  AuxMethodTable aux{};
  std::vector<Array> params;
  std::vector<ArrayHandle> paramHandles;
  std::vector<int32_t> paramAttributes;
  std::vector<InputPortRecord> inputs;
  std::vector<OutputPortRecord> outputs;
  std::vector<std::vector<int32_t>> inputDims, outputDims;
  std::vector<WorkVectorRecord> workVectors;
  // Applied by the resize functions, so a change affects ports made afterwards and not those
  // already there.
  uint32_t newInputAttributes = 0, newOutputAttributes = 0;
  std::vector<AlignedBuffer> inputBuffers, outputBuffers, workBuffers;
  // Not owned. Null means that all services exist and answer 1.
  ServiceScript* script = nullptr;

  bool present(Service service) const { return script == nullptr || script->present(service); }
  int32_t answer(Service service) { return script == nullptr ? 1 : script->answer(service); }
  // The entry is added before the service decides, so refused calls are logged as well. Use the
  // reference only until the next entry, which may move the log's storage.
  ServiceCall& log(Service service) {
    host->calls_.push_back(ServiceCall{});
    host->calls_.back().service = service;
    return host->calls_.back();
  }
  BlockRecord* record() { return host->record_.get(); }

  // Starts all ports afresh, including those that existed, so dimensions and types set earlier are
  // lost. The pointer is published again because resize may have moved the array.
  void resizeInputs(int32_t count) {
    inputs.resize(count);
    inputDims.assign(count, {});
    for (InputPortRecord& port : inputs) {
      initInputPort(port);
      port.attributes = newInputAttributes;
    }
    record()->inputPorts = count > 0 ? inputs.data() : nullptr;
    record()->sizes.numInputPorts = count;
  }
  void resizeOutputs(int32_t count) {
    outputs.resize(count);
    outputDims.assign(count, {});
    for (OutputPortRecord& port : outputs) {
      initOutputPort(port);
      port.attributes = newOutputAttributes;
    }
    record()->outputPorts = count > 0 ? outputs.data() : nullptr;
    record()->sizes.numOutputPorts = count;
  }
  template <class Port>
  void applyDims(Port& port, std::vector<int32_t>& storage, const Dims& dims) {
    // A fresh vector of exactly numDims sizes: a read past a port's last
    // dimension lands outside the allocation, where a sanitizer sees it.
    storage = std::vector<int32_t>(dims.dims.begin(), dims.dims.end());
    port.width = dims.width;
    port.numDims = dims.numDims;
    port.dims = storage.empty() ? nullptr : storage.data();
  }

  static State* from(BlockRecord* S) { return static_cast<State*>(S->hostInstance); }

  // The services the plug-in calls. None lets an exception out.
  static int32_t setNumInputPorts(void* context, int32_t count) noexcept;
  static int32_t setNumOutputPorts(void* context, int32_t count) noexcept;
  static int32_t setNumWorkVectors(BlockRecord* S, int32_t count) noexcept;
  static int32_t setInputDims(BlockRecord* S, int32_t port, const PortDimsDesc* desc) noexcept;
  static int32_t setOutputDims(BlockRecord* S, int32_t port, const PortDimsDesc* desc) noexcept;
  static int32_t writeText(void* context, const char* text) noexcept;
  static int32_t writeNameValue(void* context, int32_t kind, const char* name, const void* value,
                                int32_t dataTypeWord, int32_t rows, int32_t cols) noexcept;
  void installServices();
};

// A negative count is refused without asking the script. The ports are resized just when the
// answer is not 0, so a refusal leaves them as they were. An exception, such as a failed
// allocation, becomes the answer 0.
int32_t BlockHost::State::setNumInputPorts(void* context, int32_t count) noexcept try {
  State* state = static_cast<State*>(context);
  ServiceCall& call = state->log(Service::SetNumInputPorts);
  call.count = count;
  call.result = count < 0 ? 0 : state->answer(Service::SetNumInputPorts);
  if (call.result != 0) state->resizeInputs(count);
  return call.result;
} catch (...) {
  return 0;
}

int32_t BlockHost::State::setNumOutputPorts(void* context, int32_t count) noexcept try {
  State* state = static_cast<State*>(context);
  ServiceCall& call = state->log(Service::SetNumOutputPorts);
  call.count = count;
  call.result = count < 0 ? 0 : state->answer(Service::SetNumOutputPorts);
  if (call.result != 0) state->resizeOutputs(count);
  return call.result;
} catch (...) {
  return 0;
}

int32_t BlockHost::State::setNumWorkVectors(BlockRecord* S, int32_t count) noexcept try {
  State* state = from(S);
  ServiceCall& call = state->log(Service::SetNumWorkVectors);
  call.count = count;
  // DYN_SIZED passes as a count of its own; a lower value is refused.
  call.result = count < DYN_SIZED ? 0 : state->answer(Service::SetNumWorkVectors);
  if (call.result != 0) {
    state->workVectors.assign(std::max(count, 0), WorkVectorRecord{});
    state->workBuffers.clear();
    S->workVectors = count > 0 ? state->workVectors.data() : nullptr;
    S->numWorkVectors = count;
  }
  return call.result;
} catch (...) {
  return 0;
}

// The port number is tested against the record's count before it indexes inputs. The script is
// asked only about a valid request, yet an invalid one stays in the log with result 0.
int32_t BlockHost::State::setInputDims(BlockRecord* S, int32_t port,
                                       const PortDimsDesc* desc) noexcept try {
  State* state = from(S);
  ServiceCall& call = state->log(Service::SetInputDims);
  call.port = port;
  call.dims = dimsOf(desc);
  const bool valid = port >= 0 && port < S->sizes.numInputPorts && acceptableDims(call.dims);
  call.result = valid ? state->answer(Service::SetInputDims) : 0;
  if (call.result != 0) state->applyDims(state->inputs[port], state->inputDims[port], call.dims);
  return call.result;
} catch (...) {
  return 0;
}

int32_t BlockHost::State::setOutputDims(BlockRecord* S, int32_t port,
                                        const PortDimsDesc* desc) noexcept try {
  State* state = from(S);
  ServiceCall& call = state->log(Service::SetOutputDims);
  call.port = port;
  call.dims = dimsOf(desc);
  const bool valid = port >= 0 && port < S->sizes.numOutputPorts && acceptableDims(call.dims);
  call.result = valid ? state->answer(Service::SetOutputDims) : 0;
  if (call.result != 0) state->applyDims(state->outputs[port], state->outputDims[port], call.dims);
  return call.result;
} catch (...) {
  return 0;
}

int32_t BlockHost::State::writeText(void* context, const char* text) noexcept try {
  State* state = static_cast<State*>(context);
  ServiceCall& call = state->log(Service::WriteText);
  call.text = text != nullptr ? text : "";
  call.result = state->answer(Service::WriteText);
  return call.result;
} catch (...) {
  return 0;
}

// Both the pointer and a copy made during the call are logged, as the memory behind value need not
// outlive the call.
int32_t BlockHost::State::writeNameValue(void* context, int32_t kind, const char* name,
                                         const void* value, int32_t dataTypeWord, int32_t rows,
                                         int32_t cols) noexcept try {
  State* state = static_cast<State*>(context);
  ServiceCall& call = state->log(Service::WriteNameValue);
  call.text = name != nullptr ? name : "";
  call.kind = kind;
  call.value = value;
  call.dataTypeWord = dataTypeWord;
  call.rows = rows;
  call.cols = cols;
  call.valueCopy = copySettingValue(kind, value, dataTypeWord, rows, cols);
  call.result = state->answer(Service::WriteNameValue);
  return call.result;
} catch (...) {
  return 0;
}

// A service the script leaves out becomes a null function pointer. The pointers are a snapshot of
// present(), so this must run again when the script or its choice changes; setServiceScript and
// refreshServices do that.
void BlockHost::State::installServices() {
  BlockRecord* S = record();
  S->hostSetNumInputPorts = present(Service::SetNumInputPorts) ? setNumInputPorts : nullptr;
  S->hostSetNumOutputPorts = present(Service::SetNumOutputPorts) ? setNumOutputPorts : nullptr;
  S->hostSetNumWorkVectors = present(Service::SetNumWorkVectors) ? setNumWorkVectors : nullptr;
  services.hostSetInputDims = present(Service::SetInputDims) ? setInputDims : nullptr;
  services.hostSetOutputDims = present(Service::SetOutputDims) ? setOutputDims : nullptr;
  services.hostWriteText = present(Service::WriteText) ? writeText : nullptr;
  services.hostWriteNameValue = present(Service::WriteNameValue) ? writeNameValue : nullptr;
}

const char* serviceName(Service service) {
  // Indexed by the enumerator's value, so the names must keep the order of Service.
  static const char* const names[SERVICE_COUNT] = {
      "hostSetNumInputPorts", "hostSetNumOutputPorts", "hostSetNumWorkVectors", "hostSetInputDims",
      "hostSetOutputDims",    "hostWriteText",         "hostWriteNameValue"};
  return names[static_cast<int>(service)];
}

Dims Dims::matrix(int32_t rows, int32_t cols) {
  // 3 by 4 gives width 12; one open side leaves the whole width open, while both sides are kept as
  // given.
  const bool open = rows == DYN_SIZED || cols == DYN_SIZED;
  return {open ? DYN_SIZED : rows * cols, 2, {rows, cols}};
}

std::string toString(const Dims& dims) {
  std::string text = "width " + std::to_string(dims.width) + ", dims [";
  for (size_t i = 0; i < dims.dims.size(); ++i)
    text += (i > 0 ? " x " : "") + std::to_string(dims.dims[i]);
  return text + "] (numDims " + std::to_string(dims.numDims) + ")";
}

size_t dataTypeSize(int32_t dtype) {
  switch (dtype) {
    case DTYPE_SINGLE:
    case DTYPE_INT32:
    case DTYPE_UINT32:
      return 4;
    case DTYPE_INT16:
    case DTYPE_UINT16:
      return 2;
    case DTYPE_INT8:
    case DTYPE_UINT8:
    case DTYPE_BOOLEAN:
      return 1;
    // DTYPE_DOUBLE lands here, as does any type not listed above.
    default:
      return 8;
  }
}

// Wires the record to State and to this object's own sample times. The record holds addresses
// inside both, so the BlockHost must stay in place while the record is in use.
BlockHost::BlockHost(KobEntry entry, std::string sfcnName)
    : entry_(entry), record_(std::make_unique<BlockRecord>()), state_(std::make_unique<State>()) {
  State& state = *state_;
  state.host = this;
  state.sfcnName = std::move(sfcnName);
  BlockRecord* S = record_.get();
  *S = BlockRecord{};
  S->sfcnName = state.sfcnName.c_str();
  S->blockPath = state.blockPath.c_str();
  S->hostInstance = &state;
  S->rootRecord = S;
  S->hostSetNumInputPortsCtx = &state;
  S->hostSetNumOutputPortsCtx = &state;
  S->auxMethods = &state.aux;
  S->services = &state.services;
  S->sampleTimes = blockSampleTimes_;
  state.services.writerContext = &state;
  state.installServices();
}

BlockHost::~BlockHost() = default;

// Takes over the arrays and rebuilds handles and attributes to match, so attributes set for
// earlier parameters return to 0. Without parameters the record gets null pointers and a count of
// 0.
void BlockHost::setParams(std::vector<Array> params) {
  State& state = *state_;
  state.params = std::move(params);
  state.paramHandles.clear();
  for (const Array& param : state.params) state.paramHandles.push_back(param.get());
  state.paramAttributes.assign(state.params.size(), 0);
  record_->numParamsGiven = static_cast<int32_t>(state.params.size());
  record_->params = state.paramHandles.empty() ? nullptr : state.paramHandles.data();
  record_->paramAttributes = state.paramAttributes.empty() ? nullptr : state.paramAttributes.data();
}

void BlockHost::setParamValues(std::initializer_list<double> values) {
  std::vector<Array> params;
  for (double value : values) params.push_back(makeScalar(value));
  setParams(std::move(params));
}

// The script is borrowed and must outlive its use here; null brings all services back.
void BlockHost::setServiceScript(ServiceScript* script) {
  state_->script = script;
  state_->installServices();
}

void BlockHost::refreshServices() {
  state_->installServices();
}

void BlockHost::setNewPortAttributes(uint32_t inputAttributes, uint32_t outputAttributes) {
  state_->newInputAttributes = inputAttributes;
  state_->newOutputAttributes = outputAttributes;
}

// Changes the ports without a log entry or the script. count must not be negative, as it becomes
// the vector's size.
void BlockHost::setNumInputPorts(int32_t count) {
  state_->resizeInputs(count);
}
void BlockHost::setNumOutputPorts(int32_t count) {
  state_->resizeOutputs(count);
}
// Skips acceptableDims, so even a shape the service would refuse is set. A port out of range
// throws std::out_of_range from at().
void BlockHost::setInputDims(int32_t port, const Dims& dims) {
  state_->applyDims(state_->inputs.at(port), state_->inputDims.at(port), dims);
}
void BlockHost::setOutputDims(int32_t port, const Dims& dims) {
  state_->applyDims(state_->outputs.at(port), state_->outputDims.at(port), dims);
}

Dims BlockHost::inputDims(int32_t port) const {
  const InputPortRecord& record = state_->inputs.at(port);
  return {record.width, record.numDims, state_->inputDims.at(port)};
}
Dims BlockHost::outputDims(int32_t port) const {
  const OutputPortRecord& record = state_->outputs.at(port);
  return {record.width, record.numDims, state_->outputDims.at(port)};
}

std::vector<ServiceCall> BlockHost::serviceCalls(Service service) const {
  std::vector<ServiceCall> selected;
  for (const ServiceCall& call : calls_)
    if (call.service == service) selected.push_back(call);
  return selected;
}

// Keeps the raw pointer and a copy of the text. With clearsErrorMessage_ set the record's pointer
// is then emptied, so the next call does not report this message again.
void BlockHost::readErrorMessage(CallOutcome& outcome) {
  outcome.errorPointer = record_->errorMessage;
  outcome.hasErrorMessage = outcome.errorPointer != nullptr;
  // Bounded: a block's text need not end where it should.
  if (outcome.hasErrorMessage)
    outcome.errorMessage.assign(outcome.errorPointer,
                                strnlen(outcome.errorPointer, KOB_MAX_ERROR_TEXT));
  if (clearsErrorMessage_) record_->errorMessage = nullptr;
}

InitOutcome BlockHost::initialise(int32_t numLeftArgs) {
  // The record's address travels as a number. A double is exact for whole numbers up to 2^53,
  // which covers the user-space addresses of common 64-bit systems.
  Array address = makeDoubleMatrix(2, 1,
                                   {static_cast<double>(reinterpret_cast<uintptr_t>(record_.get())),
                                    static_cast<double>(BLOCK_RECORD_VERSION)});
  Array flag = makeScalar(0.0);
  ArrayHandle left[2] = {nullptr, nullptr};
  const ArrayHandle right[4] = {nullptr, address.get(), nullptr, flag.get()};
  InitOutcome outcome;
  lastFlag_ = 0.0;
  kit::callEntry(entry_, numLeftArgs, left, 4, right, 0.0, watch_, capture_, outcome, &outcome);
  readErrorMessage(outcome);
  return outcome;
}

// One scalar is made once and rewritten for later calls, so a pointer to its value, as MethodRun
// takes, stays good.
ArrayHandle BlockHost::flagArray(double flag) {
  if (!flagArray_) flagArray_ = makeScalar(flag);
  qyGetPr(flagArray_.get())[0] = flag;
  return flagArray_.get();
}

CallOutcome BlockHost::callEntry(double flag) {
  CallOutcome outcome;
  // The record goes in the second left slot, cast to an array handle though it is no array; the
  // left count passed below is -1.
  ArrayHandle left[2] = {nullptr, reinterpret_cast<ArrayHandle>(record_.get())};
  const ArrayHandle right[4] = {nullptr, nullptr, nullptr, flagArray(flag)};
  lastFlag_ = flag;
  kit::callEntry(entry_, -1, left, 4, right, flag, watch_, capture_, outcome);
  readErrorMessage(outcome);
  return outcome;
}

// Makes the full number of calls even when some raise. With 5 calls and a raise in the 2nd, loop
// returns false with made at 2, and the outer loop goes in again for the 3rd. The outcome is read
// once, after the last call.
CallOutcome BlockHost::callRepeatedly(double flag, int32_t callArg, long times) {
  MethodRun run(*this, flag, callArg);
  long made = 0;
  bool raised = false;
  auto calls = [&run, &made, times] {
    while (made < times) {
      // Counted before the call, since a raise skips what follows it; counted after, a call that
      // keeps raising would be retried without end.
      ++made;
      run.call();
    }
  };
  while (made < times)
    if (!run.loop(calls)) raised = true;
  return run.outcome(raised);
}

// flagArray creates host.flagArray_ while flagValue_ is initialised, and run_ then takes its
// handle. Members are initialised in the order the class declares them, so flagValue_ must be
// declared before run_.
BlockHost::MethodRun::MethodRun(BlockHost& host, double flag, int32_t callArg)
    : host_(host),
      flag_(flag),
      callArg_(callArg),
      flagValue_(qyGetPr(host.flagArray(flag))),
      run_(host.entry_, {nullptr, reinterpret_cast<ArrayHandle>(host.record())},
           {nullptr, nullptr, nullptr, host.flagArray_.get()}, flag, host.watch_, host.capture_) {
  host.lastFlag_ = flag;
}

CallOutcome BlockHost::MethodRun::outcome(bool raised) {
  CallOutcome outcome;
  outcome.raised = raised;
  if (raised) outcome.raisedText = run_.raisedText();
  run_.takeWarnings(outcome.warnings);
  host_.readErrorMessage(outcome);
  return outcome;
}

CallOutcome BlockHost::call(double flag, int32_t callArg) {
  record_->sizes.callArg = callArg;
  return callEntry(flag);
}

CallOutcome BlockHost::callWithValue(int32_t flag, int32_t port, int32_t value) {
  // The value travels in the services table and the port as callArg; the value stays in the table
  // after the call.
  state_->services.portValueArg = value;
  return call(flag, port);
}

CallOutcome BlockHost::callWithDims(int32_t flag, int32_t port, const Dims& dims) {
  // desc borrows its sizes from dims and lives in this stack frame, so the services table must not
  // keep its address past the call; hence the reset to null below.
  PortDimsDesc desc{dims.width, dims.numDims, dims.dims.empty() ? nullptr : dims.dims.data(),
                    nullptr};
  state_->services.portDimsArg = &desc;
  CallOutcome outcome = call(flag, port);
  state_->services.portDimsArg = nullptr;
  return outcome;
}

CallOutcome BlockHost::callWithSampleTime(int32_t flag, int32_t port, double sampleTime,
                                          double offsetTime) {
  state_->services.portSampleTimeArg = sampleTime;
  state_->services.portOffsetTimeArg = offsetTime;
  return call(flag, port);
}

// Uses the ports' present width, type and complexity. Running it again frees the old buffers, so
// earlier signal pointers go stale and the new signals start at zero.
void BlockHost::allocateSignals() {
  State& state = *state_;
  state.inputBuffers.clear();
  state.outputBuffers.clear();
  for (InputPortRecord& port : state.inputs) {
    // A complex element has two parts: width 3 in complex single takes 3 * 2 * 4 = 24 bytes, which
    // allocateZeroed rounds to 64. A negative width counts as 0, as it would otherwise turn into a
    // huge unsigned size.
    const size_t parts = port.complexSignal == CPLX_YES ? 2 : 1;
    state.inputBuffers.push_back(
        allocateZeroed(std::max(port.width, 0) * parts * dataTypeSize(port.dataType)));
    port.signal = state.inputBuffers.back().get();
  }
  for (OutputPortRecord& port : state.outputs) {
    const size_t parts = port.complexSignal == CPLX_YES ? 2 : 1;
    state.outputBuffers.push_back(
        allocateZeroed(std::max(port.width, 0) * parts * dataTypeSize(port.dataType)));
    port.signal = state.outputBuffers.back().get();
  }
}

// Gives each work vector a new zeroed block, so whatever the block kept in them is gone after a
// second run.
void BlockHost::allocateWorkVectors() {
  State& state = *state_;
  state.workBuffers.clear();
  for (WorkVectorRecord& vector : state.workVectors) {
    const size_t parts = vector.complexSignal == CPLX_YES ? 2 : 1;
    state.workBuffers.push_back(
        allocateZeroed(std::max(vector.width, 0) * parts * dataTypeSize(vector.dataType)));
    vector.data = state.workBuffers.back().get();
  }
}

}  // namespace plenvask::kit
