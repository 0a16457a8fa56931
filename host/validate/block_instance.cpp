// A block instance driven call by call on the engine's primitives, watched by
// the instance's watch.
#include "validate/block_instance.h"

#include <algorithm>
#include <chrono>

#include "plenvask/host_flags.h"
#include "sim/base/errors.h"
#include "sim/base/signal_elements.h"
#include "validate/alloc_counter.h"

namespace plenvask::validate {

namespace {

constexpr int32_t DATA_INPUT = 0;
constexpr int32_t RESET_INPUT = 1;

template <class Port>
sim::PortSignal signalOf(const Port& port) {
  // The const is cast away because PortSignal holds a writable pointer, through which writeInputs
  // stores the inputs. A negative width counts as 0; cast straight to size_t, -1 would become a
  // huge count.
  return {const_cast<void*>(static_cast<const void*>(port.signal)),
          static_cast<size_t>(std::max(port.width, 0)), port.dataType,
          port.complexSignal == CPLX_YES};
}

// A step of the engine's whose failure is the block's: the checks' failure.
template <class Step>
void onEngine(Step&& step) {
  // Only SimulationError is turned into the block's failure; any other exception passes through
  // unchanged.
  try {
    step();
  } catch (const sim::SimulationError& error) {
    throw BlockFailure(error.what());
  }
}

}  // namespace

BlockInstance::BlockInstance(const BlockSetup& setup)
    : setup_(setup),
      simulation_(setup.entry, setup.name, simulationSetup(setup.params, setup.signal),
                  [](long, const std::string&) {}),
      watch_(*this) {
  host().setCallWatch(&watch_);
  host().setClearsErrorMessage(true);
}

BlockInstance::~BlockInstance() {
  // The list of protected blocks belongs to the whole process, so an entry left behind would still
  // match a later block at the same address. The destructor's body runs before simulation_ is
  // destroyed.
  unprotect();
}

void BlockInstance::unprotect() {
  for (const void* block : protected_) alloc::unprotectHostBlock(block);
  protected_.clear();
}

PortCounts BlockInstance::ports() const {
  return {host().record()->sizes.numInputPorts, host().record()->sizes.numOutputPorts};
}

// Joins the call's result with the allocation count, which is read from the watch at this moment;
// convert each call's result before making another call.
Outcome BlockInstance::outcomeOf(const kit::CallOutcome& call) const {
  Outcome outcome;
  outcome.raised = call.raised;
  outcome.raisedText = call.raisedText;
  outcome.message = call.errorPointer;
  // Shown as text: a control character (of a text that is no constant) as '?'.
  outcome.messageText = call.errorMessage;
  // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and being
  // replaced.
  for (char& c : outcome.messageText)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  outcome.allocations = watch_.allocations();
  return outcome;
}

void BlockInstance::require(const Outcome& outcome, const std::string& what) {
  if (outcome.raised)
    throw BlockFailure(what + ": the block raised an error: " + outcome.raisedText);
  // A refusal is told by the pointer, not the text, so a message that is set but empty still
  // counts.
  if (outcome.message != nullptr)
    throw BlockFailure(what + ": the block refused: " + outcome.messageText);
}

void BlockInstance::initialise() {
  require(outcomeOf(simulation_.initialisationCall()), "the initialisation call");
  const BlockRecord* S = host().record();
  // Later steps rely on this: start() takes output 0 without looking at the count again.
  if (S->sizes.numInputPorts < 1 || S->sizes.numOutputPorts < 1)
    throw BlockFailure("the block declares " + std::to_string(S->sizes.numInputPorts) +
                       " input and " + std::to_string(S->sizes.numOutputPorts) +
                       " output ports; the checks feed input 0 and read every output");
}

Outcome BlockInstance::call(int32_t flag, int32_t callArg) {
  return outcomeOf(host().call(flag, callArg));
}

// False where the block has no method for the attribute, in which case settleOne passes over the
// task without a call. Frame data can be proposed to inputs only, and sample times only where the
// block declares them port-based.
bool BlockInstance::canPropose(const Task& task) const {
  const BlockRecord* S = host().record();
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

const PortAttributes& referencePort(const SettledState* reference, const Task& task) {
  // Output proposals for dimensions, data type and complexity need a settled state to copy from
  // unless the task carries its own value; asking without one is a failure, not a default.
  if (reference == nullptr || task.port >= static_cast<int32_t>(reference->outputs.size()))
    throw BlockFailure(describe(task) + ": no settled value to propose");
  return reference->outputs[task.port];
}

kit::Dims dimsOf(const PortAttributes& port) {
  return {port.width, port.numDims, port.dims};
}

}  // namespace

// Picks each value in a fixed order: the task's own, then for an output the reference's settled
// one, then for the data input the signal setup's, then a plain default. A reset input whose task
// gives no value thus gets one DTYPE_DOUBLE element that is not complex.
sim::PortProposal BlockInstance::proposal(const Task& task, const SettledState* reference) const {
  const SignalSetup& signal = setup_.signal;
  const bool data = !task.output && task.port == DATA_INPUT;
  sim::PortProposal proposal{.attribute = task.attribute, .output = task.output, .port = task.port};
  switch (task.attribute) {
    case Attribute::FrameData:
      // Outputs never reach this case through settleOne, since canPropose refuses frame data for
      // them, so the reference is not asked.
      proposal.value = task.value.value_or(data && signal.frames ? FRAMES_YES : FRAMES_NO);
      break;
    case Attribute::Dims:
      proposal.dims = task.dims     ? *task.dims
                      : task.output ? dimsOf(referencePort(reference, task))
                      : data        ? signal.dims
                                    : kit::Dims::vector(1);
      break;
    case Attribute::DataType:
      proposal.value = task.value    ? *task.value
                       : task.output ? referencePort(reference, task).dataType
                       : data        ? signal.dataType
                                     : DTYPE_DOUBLE;
      break;
    case Attribute::Complexity:
      proposal.value = task.value               ? *task.value
                       : task.output            ? referencePort(reference, task).complexSignal
                       : data && signal.complex ? CPLX_YES
                                                : CPLX_NO;
      break;
    case Attribute::SampleTime: {
      // Unlike the other attributes, a missing reference is no failure here: the rate falls back
      // to 1.0 with offset 0. A rate given by the task also gets offset 0, as the reference's
      // offset belongs to the reference's rate.
      const bool fromReference = task.output && reference != nullptr && !task.sampleTime;
      proposal.sampleTime =
          task.sampleTime.value_or(fromReference ? referencePort(reference, task).sampleTime : 1.0);
      proposal.offsetTime = fromReference ? referencePort(reference, task).offsetTime : 0.0;
      break;
    }
  }
  return proposal;
}

Outcome BlockInstance::propose(const Task& task, const SettledState* reference) {
  return outcomeOf(simulation_.propose(proposal(task, reference)));
}

void BlockInstance::settleOne(const Task& task, const SettledState* reference) {
  if (!canPropose(task)) return;
  // A probe may be refused: its outcome is kept in probes_ for later and does not stop the
  // settling.
  if (task.probe) {
    probes_.push_back(propose(task, reference));
    return;
  }
  // Without a reference, an output rate that the block has already set itself is kept; only one
  // still INHERITED_ST gets the default of 1.0. A task with its own sample time is proposed in any
  // case.
  const bool forwardRate = reference == nullptr && task.output &&
                           task.attribute == Attribute::SampleTime && !task.sampleTime;
  if (forwardRate && host().output(task.port).sampleTime != INHERITED_ST) return;
  require(propose(task, reference), "proposing " + describe(task));
}

// The order matters: types and complexity still open are settled first, so that the block's
// sample-time check and then checkSettled see the ports as they will stay.
void BlockInstance::endSettling() {
  simulation_.settleOpenDataTypes();
  simulation_.settleOpenComplexity();
  require(outcomeOf(simulation_.sampleTimeCall()), "the sample-time check (flag 101)");
  onEngine([this] { simulation_.checkSettled(); });
}

void BlockInstance::settle(const std::vector<Task>& order, const SettledState* reference) {
  // The probe outcomes are those of the latest settling only.
  probes_.clear();
  for (const Task& task : order) settleOne(task, reference);
  endSettling();
}

void BlockInstance::declareWork() {
  const BlockRecord* S = host().record();
  // Both block methods are optional and are called only if the block has set them; the engine's
  // check of the work widths runs either way.
  if (S->mdlCheckParameters != nullptr)
    require(outcomeOf(simulation_.parameterCheckCall()), "the parameter check (flag 112)");
  if (S->mdlSetWorkWidths != nullptr)
    require(outcomeOf(simulation_.workWidthsCall()), "the work widths (flag 111)");
  onEngine([this] { simulation_.checkWorkWidths(); });
}

Outcome BlockInstance::start(bool mayRefuse) {
  // Must come before prepareStorage: on a second start the old addresses leave the protected list
  // before the storage is prepared anew.
  unprotect();
  onEngine([this] { simulation_.prepareStorage(); });
  const BlockRecord* S = host().record();
  // The signal pointers are taken only now, after prepareStorage, and are taken again at each
  // start.
  inputSignals_.clear();
  for (int32_t port = 0; port < S->sizes.numInputPorts; ++port)
    inputSignals_.push_back(signalOf(host().input(port)));
  outputSignal_ = signalOf(host().output(0));
  // Kept as a copy, so that unprotect() removes exactly the addresses added here even if the
  // block's record changes. Protection is in place before mdlStart, the first call that could free
  // one of these blocks.
  protected_ = hostBlocks();
  for (const void* block : protected_) alloc::protectHostBlock(block);
  Outcome started;
  if (S->mdlStart != nullptr) started = outcomeOf(simulation_.startCall());
  // With mayRefuse a refusal is a result for the caller to judge, and the initial conditions are
  // not called; otherwise require throws.
  if (mayRefuse && (started.raised || started.message != nullptr)) return started;
  require(started, "mdlStart (flag 117)");
  if (S->mdlInitializeConditions != nullptr)
    require(outcomeOf(simulation_.initialConditionsCall()), "mdlInitializeConditions (flag 102)");
  return started;
}

OutputLayout BlockInstance::outputLayout() const {
  return {outputSignal_.parts() * kit::dataTypeSize(outputSignal_.dataType),
          outputSignal_.dataType};
}

// Writes every element of every input at each step, so nothing a block left in its input lasts
// into the next one. Whatever the setup does not give is 0: steps past the end, elements a short
// step lacks, ports other than data and reset. With resets {0, 1}, step index 1 stores 1 in
// element 0 of port 1 and 0 in the rest of it.
void BlockInstance::writeInputs(size_t index) {
  const SignalSetup& signal = setup_.signal;
  for (size_t port = 0; port < inputSignals_.size(); ++port) {
    const sim::PortSignal& input = inputSignals_[port];
    for (size_t i = 0; i < input.parts(); ++i) {
      double value = 0.0;
      if (port == DATA_INPUT && index < signal.steps.size() && i < signal.steps[index].size())
        value = signal.steps[index][i];
      else if (port == RESET_INPUT && i == 0 && index < signal.resets.size())
        value = signal.resets[index];
      sim::storeElement(input.data, i, input.dataType, value);
    }
  }
}

void BlockInstance::step(size_t index) {
  writeInputs(index);
  const Outcome outcome = outcomeOf(simulation_.outputCall());
  // Recorded before require, so the count of a failing step is kept too.
  stepAllocations_.push_back(outcome.allocations);
  require(outcome, "output step " + std::to_string(index + 1) + " (flag 104)");
  const auto* bytes = static_cast<const uint8_t*>(outputSignal_.data);
  // Copied at once, because the block writes its next step into the same signal memory.
  outputs_.insert(outputs_.end(), bytes, bytes + outputLayout().bytesPerStep);
}

// Adds to outputs_ without clearing it, so a second run on the same instance returns the bytes of
// both.
const std::vector<uint8_t>& BlockInstance::runSteps() {
  for (size_t index = 0; index < setup_.signal.steps.size(); ++index) step(index);
  return outputs_;
}

// Gives nanoseconds per output call: 0.064 s over 64000 calls is 1000. The inputs are not written
// here, so the block sees those of the last step.
double BlockInstance::timeSteps(double minSeconds, long& calls) {
  constexpr long BATCH = 64;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point begin = Clock::now();
  std::chrono::duration<double> elapsed{};
  calls = 0;
  do {
    // The clock is read once per 64 calls, which keeps its own cost out of short calls. One batch
    // runs even if minSeconds is 0, so calls is at least 64 and the division is sound.
    host().callRepeatedly(FLAG_OUTPUTS, 0, BATCH);
    calls += BATCH;
    elapsed = Clock::now() - begin;
  } while (elapsed.count() < minSeconds);
  return elapsed.count() * 1e9 / static_cast<double>(calls);
}

void BlockInstance::finish() {
  const Outcome outcome = outcomeOf(simulation_.finishCall());
  // Only a raised error fails here; a message the block leaves during this call is let pass.
  if (outcome.raised)
    throw BlockFailure("mdlFinish (flag 107): the block raised an error: " + outcome.raisedText);
}

// Needs inputSignals_ and outputSignal_ filled for the current storage, so start() calls it after
// both. Of the outputs only port 0 is listed.
std::vector<const void*> BlockInstance::hostBlocks() const {
  std::vector<const void*> blocks;
  for (const sim::PortSignal& input : inputSignals_) blocks.push_back(input.data);
  blocks.push_back(outputSignal_.data);
  const BlockRecord* S = host().record();
  for (int32_t index = 0; index < S->numWorkVectors; ++index)
    blocks.push_back(S->workVectors[index].data);
  return blocks;
}

// The steps and resets of signal are not handed over: the instance writes them into the inputs
// itself, step by step.
sim::SimulationSetup simulationSetup(const std::vector<double>& params, const SignalSetup& signal) {
  sim::SimulationSetup simulation;
  simulation.params = params;
  simulation.dataDims = signal.dims;
  simulation.frames = signal.frames;
  simulation.complex = signal.complex;
  simulation.dataType = signal.dataType;
  return simulation;
}

}  // namespace plenvask::validate
