// A block instance driven call by call, every call of the entry in one place.
#include "validate/session.h"

#include <chrono>
#include <cstring>

#include "plenvask/host_flags.h"
#include "sim/signal_elements.h"
#include "validate/alloc_counter.h"

namespace plenvask::validate {

namespace {

// Plays the host for one block: it initialises the block's record, proposes port attributes,
// allocates signals and work vectors, runs the output steps and finishes. The calls must come in
// that order, since each stage reads what the one before left in the record held by host_. Apart
// from the timing loop, calls into the block go through enter, which gathers errors, warnings and
// allocations into an Outcome. require turns a bad Outcome into BlockFailure, while probes keep
// theirs for the caller to read.
constexpr int32_t DATA_INPUT = 0;
// Input 1 takes the reset values. Inputs beyond it are fed zeros.
constexpr int32_t RESET_INPUT = 1;
// Longest message text copied from a block.
constexpr size_t MESSAGE_LIMIT = 4096;

// Counts the warnings of one call without allocating.
struct WarningCount {
  int count = 0;
  // The handler has a plain function signature, so the counter it adds to arrives through the
  // context pointer.
  static void receive(void* context, const char* /*text*/) {
    ++static_cast<WarningCount*>(context)->count;
  }
};

// Counts the stored numbers of a signal: 3 complex elements give 6 parts, 3 real ones give 3. A
// negative width, which marks an open one, counts as 0 and does not wrap to a huge size.
template <class Port>
size_t partsOf(const Port& port) {
  return static_cast<size_t>(std::max(port.width, 0)) * (port.complexSignal == CPLX_YES ? 2 : 1);
}

}  // namespace

Session::Session(const BlockSetup& setup) : setup_(setup), host_(setup.entry, setup.name) {
  std::vector<kit::Array> params;
  // Each parameter is passed to the block as a scalar array of its own.
  for (double value : setup_.params) params.push_back(kit::makeScalar(value));
  host_.setParams(std::move(params));
}

// The destructor's body runs before host_ is destroyed, so the addresses are unregistered while
// the record they came from still exists.
Session::~Session() {
  unprotect();
}

// Clearing the list makes a second call harmless, which matters because start and the destructor
// both call this.
void Session::unprotect() {
  for (const void* block : protected_) alloc::unprotectHostBlock(block);
  protected_.clear();
}

PortCounts Session::ports() const {
  return {host_.record()->sizes.numInputPorts, host_.record()->sizes.numOutputPorts};
}

// Each flag's scalar is made once and stays owned by flags_, so the pointer handed out is borrowed
// and remains valid for later calls. A repeated call, such as an output step, makes no new array.
const QyArray* Session::flagArray(int32_t flag) {
  auto found = flags_.find(flag);
  if (found == flags_.end())
    found = flags_.emplace(flag, kit::makeScalar(static_cast<double>(flag))).first;
  return found->second.get();
}

// Observers see the session before any of this call's bookkeeping and again after it, when the
// message has been moved from the record into the outcome.
Outcome Session::enter(int32_t numLeftArgs, ArrayHandle leftArgs[], const ArrayHandle rightArgs[],
                       const std::string& what) {
  Outcome outcome;
  if (observer_ != nullptr) observer_->before(*this);
  // Marks where this call's entries begin in the log of service calls, so that the observer can
  // tell them from earlier ones.
  const size_t servicesBefore = host_.serviceCalls().size();
  char text[KOB_MAX_ERROR_TEXT];
  WarningCount warnings;
  KobWarningHandler previous = nullptr;
  void* previousContext = nullptr;
  QyScope* scope = qyOpenScope();
  // The handler is in place just for this call. The previous one and its context are saved here
  // and put back below, so nothing keeps a pointer to the local counter.
  kobSetWarningHandler(&WarningCount::receive, &warnings, &previous, &previousContext);
  {
    // The window closes right after the entry returns, so the copying of texts and sizes below is
    // not counted as the block's allocations.
    alloc::BlockWindow window;
    outcome.raised =
        kobCallEntry(setup_.entry, numLeftArgs, leftArgs, 4, rightArgs, text, sizeof text) != 0;
    window.close();
    outcome.allocations = window.allocations();
  }
  kobSetWarningHandler(previous, previousContext, nullptr, nullptr);
  // Calls with a flag pass -1 and return no array. The initialisation call passes 1, and the
  // values it returns are copied into sizes_ before the scope is closed.
  if (numLeftArgs >= 0 && leftArgs[0] != nullptr) {
    const double* values = qyGetPr(leftArgs[0]);
    if (values != nullptr) sizes_.assign(values, values + qyGetNumberOfElements(leftArgs[0]));
  }
  qyCloseScope(scope);
  // The buffer is not initialised, so it is read only when the entry reports an error.
  if (outcome.raised) outcome.raisedText = text;
  outcome.warnings = warnings.count;
  BlockRecord* S = host_.record();
  // The address is kept next to a copy of the text, so that callers can examine the pointer itself
  // as well as show the message.
  outcome.message = S->errorMessage;
  if (outcome.message != nullptr) {
    // Shown as text: a control character (of a text that is no constant) as '?'.
    outcome.messageText.assign(outcome.message, strnlen(outcome.message, MESSAGE_LIMIT));
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from turning negative where char is
    // signed and being replaced as control characters.
    for (char& c : outcome.messageText)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  // Clearing the message keeps the next call from being taken for a refusal because of this one.
  S->errorMessage = nullptr;
  if (observer_ != nullptr) observer_->after(*this, what, servicesBefore);
  return outcome;
}

// A raised error takes precedence over a stored message when a call leaves both.
void Session::require(const Outcome& outcome, const std::string& what) {
  if (outcome.raised)
    throw BlockFailure(what + ": the block raised an error: " + outcome.raisedText);
  if (outcome.message != nullptr)
    throw BlockFailure(what + ": the block refused: " + outcome.messageText);
}

void Session::initialise() {
  BlockRecord* S = host_.record();
  // The record's address travels as a double, which holds whole numbers exactly up to 2^53, so an
  // address below that arrives unchanged. The version goes in the second element.
  const kit::Array address =
      kit::makeDoubleMatrix(2, 1,
                            {static_cast<double>(reinterpret_cast<uintptr_t>(S)),
                             static_cast<double>(BLOCK_RECORD_VERSION)});
  ArrayHandle left[2] = {nullptr, nullptr};
  const ArrayHandle right[4] = {nullptr, address.get(), nullptr,
                                const_cast<QyArray*>(flagArray(FLAG_INITIALISATION))};
  require(enter(1, left, right, "the initialisation call"), "the initialisation call");
  // Later code uses input 0 and output 0 without asking whether they exist, so a block lacking
  // either is turned away here.
  if (S->sizes.numInputPorts < 1 || S->sizes.numOutputPorts < 1)
    throw BlockFailure("the block declares " + std::to_string(S->sizes.numInputPorts) +
                       " input and " + std::to_string(S->sizes.numOutputPorts) +
                       " output ports; the checks feed input 0 and read every output");
  // Marks the output types as open, so that endSettling can tell which ones no proposal has
  // settled.
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    host_.output(port).dataType = kit::DTYPE_OPEN;
}

// Here the record is passed in the second left slot with a left count of -1, unlike the
// initialisation call, which sends its address as a number. callArg must be set first, as it tells
// the block which port is meant.
Outcome Session::call(int32_t flag, int32_t callArg) {
  BlockRecord* S = host_.record();
  S->sizes.callArg = callArg;
  ArrayHandle left[2] = {nullptr, reinterpret_cast<ArrayHandle>(S)};
  const ArrayHandle right[4] = {nullptr, nullptr, nullptr, const_cast<QyArray*>(flagArray(flag))};
  return enter(-1, left, right, "flag " + std::to_string(flag));
}

// A proposal is possible when the block has the method for that attribute and side. Frame data
// exists for inputs only, and rates also need a block that declares port-based sample times.
bool Session::canPropose(const Task& task) const {
  const BlockRecord* S = host_.record();
  switch (task.attribute) {
    case Attribute::FrameData:
      return !task.output && S->auxMethods->mdlSetInputPortFrameData != nullptr;
    case Attribute::Dims:
      return (task.output ? S->mdlSetOutputPortDimensionInfo.dims
                          : S->mdlSetInputPortDimensionInfo.dims) != nullptr;
    case Attribute::DataType:
      return (task.output ? S->mdlSetOutputPortDataType : S->mdlSetInputPortDataType) != nullptr;
    case Attribute::Complexity:
      return (task.output ? S->mdlSetOutputPortComplexSignal : S->mdlSetInputPortComplexSignal) !=
             nullptr;
    case Attribute::SampleTime:
      return S->sizes.numSampleTimes == PORT_BASED_SAMPLE_TIMES &&
             (task.output ? S->mdlSetOutputPortSampleTime : S->mdlSetInputPortSampleTime) !=
                 nullptr;
  }
  return false;
}

namespace {

// Outputs have no default value to propose, so a missing reference or a port beyond its outputs is
// an error. The result refers into the caller's reference and must not outlive it.
const PortAttributes& referencePort(const SettledState* reference, const Task& task) {
  if (reference == nullptr || task.port >= static_cast<int32_t>(reference->outputs.size()))
    throw BlockFailure(describe(task) + ": no settled value to propose");
  return reference->outputs[task.port];
}

kit::Dims dimsOf(const PortAttributes& port) {
  return {port.width, port.numDims, port.dims};
}

}  // namespace

// The value is chosen in a fixed order: the task's own, then the reference for an output, the
// given signal for the data input, and a plain default for other inputs. It is placed in the
// service table before the call, where the block's method finds it.
Outcome Session::propose(const Task& task, const SettledState* reference) {
  BlockRecord* S = host_.record();
  HostServiceTable* services = S->services;
  const SignalSetup& signal = setup_.signal;
  const bool data = !task.output && task.port == DATA_INPUT;
  const std::string what = describe(task);
  switch (task.attribute) {
    case Attribute::FrameData:
      services->portValueArg = task.value.value_or(data && signal.frames ? FRAMES_YES : FRAMES_NO);
      return call(FLAG_INPUT_FRAME_DATA, task.port);
    case Attribute::Dims: {
      // Inputs other than the data input are proposed as a vector of one element.
      const kit::Dims dims = task.dims     ? *task.dims
                             : task.output ? dimsOf(referencePort(reference, task))
                             : data        ? signal.dims
                                           : kit::Dims::vector(1);
      // A block without the dimension methods is told just the total width, so a 2 by 3 signal is
      // proposed as 6.
      if ((S->sizes.portFlags & PORT_FLAG_DIMS_METHODS) == 0) {
        services->portValueArg = dims.width;
        return call(task.output ? FLAG_OUTPUT_WIDTH : FLAG_INPUT_WIDTH, task.port);
      }
      // The descriptor borrows its sizes from the local dims, so both must live until the call
      // returns. The pointer in the table is reset afterwards because it would otherwise point at
      // a dead local.
      const PortDimsDesc desc{dims.width, dims.numDims,
                              dims.dims.empty() ? nullptr : dims.dims.data(), nullptr};
      services->portDimsArg = &desc;
      Outcome outcome = call(task.output ? FLAG_OUTPUT_DIMS : FLAG_INPUT_DIMS, task.port);
      services->portDimsArg = nullptr;
      return outcome;
    }
    case Attribute::DataType:
      services->portValueArg = task.value    ? *task.value
                               : task.output ? referencePort(reference, task).dataType
                               : data        ? signal.dataType
                                             : DTYPE_DOUBLE;
      return call(task.output ? FLAG_OUTPUT_DATA_TYPE : FLAG_INPUT_DATA_TYPE, task.port);
    case Attribute::Complexity:
      services->portValueArg = task.value    ? *task.value
                               : task.output ? referencePort(reference, task).complexSignal
                               : data && signal.complex ? CPLX_YES
                                                        : CPLX_NO;
      return call(task.output ? FLAG_OUTPUT_COMPLEXITY : FLAG_INPUT_COMPLEXITY, task.port);
    case Attribute::SampleTime: {
      // Unlike the other attributes, an output's rate may be proposed without a reference and is
      // then 1.0 with offset 0.0.
      const bool fromReference = task.output && reference != nullptr;
      services->portSampleTimeArg =
          task.sampleTime.value_or(fromReference ? referencePort(reference, task).sampleTime : 1.0);
      // A rate given by the task is paired with offset 0.0, even when a reference holds another
      // offset.
      services->portOffsetTimeArg = task.sampleTime ? 0.0
                                    : fromReference ? referencePort(reference, task).offsetTime
                                                    : 0.0;
      return call(task.output ? FLAG_OUTPUT_SAMPLE_TIME : FLAG_INPUT_SAMPLE_TIME, task.port);
    }
  }
  throw BlockFailure(what + ": unknown attribute");
}

void Session::settleOne(const Task& task, const SettledState* reference) {
  // A missing method is not a failure: the task is skipped, and a skipped probe leaves no entry in
  // probes_.
  if (!canPropose(task)) return;
  // A probe may be refused without ending the run, so its outcome is stored and not passed to
  // require.
  if (task.probe) {
    probes_.push_back(propose(task, reference));
    return;
  }
  const bool forwardRate = reference == nullptr && task.output &&
                           task.attribute == Attribute::SampleTime && !task.sampleTime;
  // In a forward run the block may have set the output's rate itself while its inputs were
  // settled. The host then proposes nothing, and 1.0 is offered only while the rate is still
  // inherited.
  if (forwardRate && host_.output(task.port).sampleTime != INHERITED_ST) return;
  require(propose(task, reference), "proposing " + describe(task));
}

// Attributes that no proposal settled get their defaults, double and real, before the sample-time
// check, so the block sees no open types or complexities in that call.
void Session::endSettling() {
  BlockRecord* S = host_.record();
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port) {
    if (host_.output(port).dataType == kit::DTYPE_OPEN) host_.output(port).dataType = DTYPE_DOUBLE;
    if (host_.output(port).complexSignal == CPLX_INHERITED)
      host_.output(port).complexSignal = CPLX_NO;
  }
  for (int32_t port = 0; port < S->sizes.numInputPorts; ++port)
    if (host_.input(port).complexSignal == CPLX_INHERITED)
      host_.input(port).complexSignal = CPLX_NO;
  require(call(FLAG_CHECK_SAMPLE_TIMES), "the sample-time check (flag 101)");
  checkSettled();
}

// The probes are cleared first, so afterwards they belong to this round alone. A refused ordinary
// task throws and leaves the remaining ones unproposed.
void Session::settle(const std::vector<Task>& order, const SettledState* reference) {
  probes_.clear();
  for (const Task& task : order) settleOne(task, reference);
  endSettling();
}

void Session::checkSettled() {
  const BlockRecord* S = host_.record();
  const InputPortRecord& data = host_.input(DATA_INPUT);
  const SignalSetup& signal = setup_.signal;
  // The signal's values are written using the settled width, type and complexity, so the block has
  // to agree with the setup on all three.
  if (data.width != signal.dims.width || data.dataType != signal.dataType ||
      (data.complexSignal == CPLX_YES) != signal.complex)
    throw BlockFailure("the block settled the data input as " + kit::toString(host_.inputDims(0)) +
                       ", type " + std::to_string(data.dataType) +
                       (data.complexSignal == CPLX_YES ? ", complex" : ", real") +
                       ", which differs from the signal given");
  // Control inputs must be scalars, because a reset step supplies a single number.
  for (int32_t port = 1; port < S->sizes.numInputPorts; ++port)
    if (host_.input(port).width != 1)
      throw BlockFailure("the block settled input " + std::to_string(port) + " with " +
                         std::to_string(host_.input(port).width) + " elements, not 1");
  // A negative width means still open, while an output of width 0 is accepted.
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    if (host_.output(port).width < 0)
      throw BlockFailure("the block left the width of output " + std::to_string(port) + " open");
}

// Both methods are optional, and the parameters are checked before the work widths are asked for.
// A width still negative afterwards is rejected, since start allocates the vectors from these
// widths.
void Session::declareWork() {
  const BlockRecord* S = host_.record();
  if (S->mdlCheckParameters != nullptr)
    require(call(FLAG_CHECK_PARAMETERS), "the parameter check (flag 112)");
  if (S->mdlSetWorkWidths != nullptr) require(call(FLAG_WORK_WIDTHS), "the work widths (flag 111)");
  for (int32_t index = 0; index < S->numWorkVectors; ++index)
    if (S->workVectors[index].width < 0)
      throw BlockFailure("the block left the width of work vector " + std::to_string(index) +
                         " open");
}

// May be called again after a refused start. The old blocks are unprotected first, because the
// allocations that follow can replace them.
Outcome Session::start(bool mayRefuse) {
  unprotect();
  host_.allocateWorkVectors();
  host_.allocateSignals();
  const BlockRecord* S = host_.record();
  inputSignals_.clear();
  // The pointers are collected after allocation and stay in use for the steps. The const_cast is
  // needed because the record shows inputs as read-only, while the host has to fill them.
  for (int32_t port = 0; port < S->sizes.numInputPorts; ++port) {
    const InputPortRecord& input = host_.input(port);
    inputSignals_.push_back({const_cast<void*>(input.signal), partsOf(input), input.dataType});
  }
  const OutputPortRecord& output = host_.output(0);
  outputSignal_ = {output.signal, partsOf(output), output.dataType};
  // hostBlocks reads the signals gathered just above, so they must be set before this, and
  // protection must be in place before mdlStart runs.
  protected_ = hostBlocks();
  for (const void* block : protected_) alloc::protectHostBlock(block);
  host_.setBlockSampleTime(host_.input(DATA_INPUT).sampleTime);
  Outcome started;
  if (S->mdlStart != nullptr) started = call(FLAG_START);
  // With mayRefuse set, a failed start is returned before mdlInitializeConditions is called.
  // Without it, the same outcome throws.
  if (mayRefuse && (started.raised || started.message != nullptr)) return started;
  require(started, "mdlStart (flag 117)");
  if (S->mdlInitializeConditions != nullptr)
    require(call(FLAG_INITIALIZE_CONDITIONS), "mdlInitializeConditions (flag 102)");
  return started;
}

// Meaningful after start has filled outputSignal_. Two complex doubles are 4 parts of 8 bytes, so
// 32 bytes per step.
OutputLayout Session::outputLayout() const {
  return {outputSignal_.parts * kit::dataTypeSize(outputSignal_.dataType), outputSignal_.dataType};
}

void Session::writeInputs(size_t index) {
  const SignalSetup& signal = setup_.signal;
  for (size_t port = 0; port < inputSignals_.size(); ++port) {
    const Signal& input = inputSignals_[port];
    for (size_t i = 0; i < input.parts; ++i) {
      // Starting from zero means that a short step or a missing reset writes 0.0 instead of
      // leaving the previous step's value in the buffer.
      double value = 0.0;
      if (port == DATA_INPUT && index < signal.steps.size() && i < signal.steps[index].size())
        value = signal.steps[index][i];
      else if (port == RESET_INPUT && i == 0 && index < signal.resets.size())
        value = signal.resets[index];
      sim::storeElement(input.data, i, input.dataType, value);
    }
  }
}

void Session::step(size_t index) {
  writeInputs(index);
  const Outcome outcome = call(FLAG_OUTPUTS, 0);
  // Recorded before the outcome is checked, so a failing step also has its allocation count.
  stepAllocations_.push_back(outcome.allocations);
  require(outcome, "output step " + std::to_string(index + 1) + " (flag 104)");
  const auto* bytes = static_cast<const uint8_t*>(outputSignal_.data);
  // The bytes are copied out at once, because the next step writes to the same output buffer.
  outputs_.insert(outputs_.end(), bytes, bytes + outputLayout().bytesPerStep);
}

const std::vector<uint8_t>& Session::runSteps() {
  for (size_t index = 0; index < setup_.signal.steps.size(); ++index) step(index);
  return outputs_;
}

// Calls the entry directly, so the measured time leaves out the observers, warning handler and
// allocation window of enter. The inputs stay as they were last written.
double Session::timeSteps(double minSeconds, long& calls) {
  BlockRecord* S = host_.record();
  S->sizes.callArg = 0;
  ArrayHandle left[2] = {nullptr, reinterpret_cast<ArrayHandle>(S)};
  const ArrayHandle right[4] = {nullptr, nullptr, nullptr,
                                const_cast<QyArray*>(flagArray(FLAG_OUTPUTS))};
  constexpr long BATCH = 64;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point begin = Clock::now();
  std::chrono::duration<double> elapsed{};
  calls = 0;
  do {
    // Reading the clock once per 64 calls keeps its cost out of the average. At least one batch
    // runs, even when minSeconds is 0.
    for (long i = 0; i < BATCH; ++i) kobCallEntry(setup_.entry, -1, left, 4, right, nullptr, 0);
    calls += BATCH;
    elapsed = Clock::now() - begin;
  } while (elapsed.count() < minSeconds);
  S->errorMessage = nullptr;
  // For example, 0.064 seconds over 128000 calls gives 500 nanoseconds per call.
  return elapsed.count() * 1e9 / static_cast<double>(calls);
}

// Only a raised error counts as a failure here; a stored message does not throw.
void Session::finish() {
  const Outcome outcome = call(FLAG_FINISH);
  if (outcome.raised)
    throw BlockFailure("mdlFinish (flag 107): the block raised an error: " + outcome.raisedText);
}

// Lists the input buffers, the buffer of output 0 and the work vectors, so it has to be called
// after they are allocated.
std::vector<const void*> Session::hostBlocks() const {
  std::vector<const void*> blocks;
  for (const Signal& input : inputSignals_) blocks.push_back(input.data);
  blocks.push_back(outputSignal_.data);
  const BlockRecord* S = host_.record();
  for (int32_t index = 0; index < S->numWorkVectors; ++index)
    blocks.push_back(S->workVectors[index].data);
  return blocks;
}

}  // namespace plenvask::validate
