// One simulation of one block, call by call in the host's order.
#include "sim/engine/simulation.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "kit/flag_methods.h"
#include "plenvask/host_flags.h"
#include "sim/base/errors.h"
#include "sim/base/number_text.h"
#include "sim/base/signal_elements.h"
#include "sim/engine/codegen_record.h"

namespace plenvask::sim {

// Drives one block through the host's calls, from setting its parameters to the finish call.
// Methods ending in Call make one call and return its outcome. The composed steps give such
// outcomes to check(), which forwards the warnings and turns a raised error or a message into
// SimulationError. prepareStorage() copies the signals' addresses and layouts into dataInput_,
// resetInput_ and output_; compute(), step() and outputShape() work from these, so start() has to
// come first. stepCount_ numbers the output calls, and finished_ keeps finish() from repeating the
// finish call.
Simulation::Simulation(KobEntry entry, std::string sfcnName, SimulationSetup setup,
                       WarningSink warnings)
    : host_(entry, std::move(sfcnName)), setup_(std::move(setup)), warnings_(std::move(warnings)) {
  std::vector<kit::Array> params;
  // Reads setup_, not setup, which the initialiser list has already moved from.
  for (double value : setup_.params) params.push_back(kit::makeScalar(value));
  host_.setParams(std::move(params));
}

namespace {

// A block's answer to a flag whose method slot it left empty is its
// dispatch's word for a call it does not serve: the host names the call.
std::string refusalText(const kit::BlockHost& host, const std::string& message) {
  // The flag is that of the host's last call, so an outcome has to be checked before the next call
  // is made, or the text would name the wrong flag.
  const auto flag = static_cast<int32_t>(host.lastFlag());
  if (!kit::flagSlotEmpty(*host.record(), flag)) return message;
  return "the block refused flag " + std::to_string(flag) + " (" + kit::flagMethod(flag) +
         "), whose slot it left empty: " + message;
}

}  // namespace

// Warnings go out first because either throw ends the function. A raised error wins over an error
// message, and its text is passed on as it is, without refusalText().
void Simulation::check(const kit::CallOutcome& outcome, long step) {
  for (const std::string& warning : outcome.warnings) warnings_(step, warning);
  if (outcome.raised) throw SimulationError(outcome.raisedText);
  if (outcome.hasErrorMessage) throw SimulationError(refusalText(host_, outcome.errorMessage));
}

kit::InitOutcome Simulation::initialisationCall() {
  kit::InitOutcome outcome = host_.initialise();
  sizes_ = outcome.sizes;
  const BlockRecord* S = host_.record();
  // This runs before the outcome is checked, so it also happens when the block reported an error.
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    host_.output(port).dataType = kit::DTYPE_OPEN;
  return outcome;
}

void Simulation::initialise() {
  check(initialisationCall());
  const BlockRecord* S = host_.record();
  const int32_t inputs = S->sizes.numInputPorts;
  // Tested before the port count, since a block that stopped early has no inputs yet: with 3
  // parameters declared, 2 given and 0 inputs, the user reads about the parameters and not about
  // the ports.
  const int32_t declared = S->sizes.numParams, given = S->numParamsGiven;
  // A block that stopped its set-up at a parameter count it does not take.
  if (inputs < 1 && declared > 0 && declared != given)
    throw SimulationError("the block takes " + std::to_string(declared) + " dialog parameters, " +
                          std::to_string(given) + " given");
  if (inputs < 1 || inputs > 2)
    throw SimulationError("the block declares " + std::to_string(inputs) +
                          " input ports; the host feeds a data input and an optional reset input");
  if (S->sizes.numOutputPorts < 1) throw SimulationError("the block declares no output port");
}

bool Simulation::hasResetInput() const {
  return host_.record()->sizes.numInputPorts > 1;
}

void Simulation::writeCodegen(std::ostream& out) {
  // Empties the log so that the record holds only the service calls made under this flag.
  host_.clearServiceCalls();
  const kit::CallOutcome outcome = host_.call(FLAG_CODEGEN);
  // The record is written and flushed before check() can throw, so what the block wrote up to a
  // failure still reaches the stream.
  out << renderCodegenRecord(host_.serviceCalls());
  out.flush();
  check(outcome);
}

kit::CallOutcome Simulation::parameterCheckCall() {
  return host_.call(FLAG_CHECK_PARAMETERS);
}

kit::CallOutcome Simulation::workWidthsCall() {
  return host_.call(FLAG_WORK_WIDTHS);
}

void Simulation::declareWork() {
  // A refused parameter throws here, before the block is asked for work widths that may depend on
  // it.
  check(parameterCheckCall());
  check(workWidthsCall());
}

void Simulation::checkWorkWidths() const {
  const BlockRecord* S = host_.record();
  // A negative width means still open; a width of 0 passes.
  for (int32_t index = 0; index < S->numWorkVectors; ++index)
    if (S->workVectors[index].width < 0)
      throw SimulationError("the block left the width of work vector " + std::to_string(index) +
                            " open");
}

void Simulation::prepareStorage() {
  checkWorkWidths();
  // Allocation has to precede layoutOf, which copies the signal pointers. The port widths must be
  // settled by then, as a negative one would become a huge element count.
  allocateStorage();
  auto layoutOf = [](auto& port) {
    return PortSignal{const_cast<void*>(static_cast<const void*>(port.signal)),
                      static_cast<size_t>(port.width), port.dataType,
                      port.complexSignal == CPLX_YES};
  };
  dataInput_ = layoutOf(host_.input(DATA_PORT));
  // Without a reset port the data pointer stays null, which is what compute() tests before it
  // stores the reset value.
  resetInput_ = hasResetInput() ? layoutOf(host_.input(RESET_PORT)) : PortSignal{};
  output_ = layoutOf(host_.output(OUTPUT_PORT));
  host_.setBlockSampleTime(host_.input(DATA_PORT).sampleTime);
}

kit::CallOutcome Simulation::startCall() {
  return host_.call(FLAG_START);
}

kit::CallOutcome Simulation::initialConditionsCall() {
  return host_.call(FLAG_INITIALIZE_CONDITIONS);
}

void Simulation::start() {
  prepareStorage();
  check(startCall());
  check(initialConditionsCall());
}

// Bytes of the signals and work vectors as the host kit allocates them.
size_t Simulation::storageBytes() const {
  const BlockRecord* S = host_.record();
  // Needed only for the text of allocateStorage()'s error. An open (negative) width counts as 0
  // and complex elements count twice: 4 complex elements of 8 bytes make 64.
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
  // Only std::bad_alloc becomes a ResourceError; other exceptions pass through unchanged.
  try {
    host_.allocateWorkVectors();
    host_.allocateSignals();
  } catch (const std::bad_alloc&) {
    throw ResourceError("cannot allocate " + std::to_string(storageBytes()) +
                        " bytes for the block's signals and work vectors");
  }
}

const std::vector<double>& Simulation::compute(const std::vector<double>& data, double reset) {
  // The count goes up only in outputCall(), so the step being fed is stepCount_ + 1. If storing
  // throws, the count still stands at the last step made.
  storeStep(dataInput_, data, stepCount_ + 1);
  if (resetInput_.data != nullptr) storeElement(resetInput_.data, 0, resetInput_.dataType, reset);

  const kit::CallOutcome outcome = outputCall();
  check(outcome, stepCount_);

  // Complex elements take two doubles each, real part first: 3 complex elements give 6 values. The
  // vector is a member reused by each call, so the returned reference shows the next step's values
  // afterwards.
  outputValues_.resize(output_.elements * (output_.complex ? 2 : 1));
  if (output_.dataType == DTYPE_DOUBLE)
    std::memcpy(outputValues_.data(), output_.data, outputValues_.size() * sizeof(double));
  else
    for (size_t i = 0; i < outputValues_.size(); ++i)
      outputValues_[i] = loadElement(output_.data, i, output_.dataType);
  return outputValues_;
}

std::string Simulation::step(const std::vector<double>& data, double reset) {
  const std::vector<double>& values = compute(data, reset);
  std::string line;
  // Counts elements, not doubles: complex element 1 is read from values[2] and values[3].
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
  // The dimensions come from the host, but type and complexity from output_, which is filled in by
  // prepareStorage().
  return {host_.outputDims(OUTPUT_PORT), output_.dataType, output_.complex};
}

kit::CallOutcome Simulation::finishCall() {
  // Set before the call, so that a finish call which fails is not made again by a later finish().
  finished_ = true;
  return host_.call(FLAG_FINISH);
}

void Simulation::finish(bool afterFailure) {
  if (finished_) return;
  // After a failure the outcome is dropped with its warnings, so that the first error remains the
  // one reported.
  const kit::CallOutcome outcome = finishCall();
  if (!afterFailure) check(outcome, 0);
}

kit::CallOutcome Simulation::outputCall() {
  // Counted before the call, so a warning or error from the first step carries number 1, and a
  // failed step keeps its number.
  ++stepCount_;
  return host_.call(FLAG_OUTPUTS, 0);
}

void Simulation::stepSignals() {
  const kit::CallOutcome outcome = outputCall();
  check(outcome, stepCount_);
}

void Simulation::OutputRun::raised() {
  // OutputRun::step() counted the step before its call raised, so stepCount_ already names the
  // failing step.
  const kit::CallOutcome outcome = run_.outcome(true);
  simulation_.check(outcome, simulation_.stepCount_);
  // Keeps the [[noreturn]] promise, since the compiler cannot tell that check() does not return
  // here.
  throw SimulationError(outcome.raisedText);  // check throws it first
}

}  // namespace plenvask::sim
