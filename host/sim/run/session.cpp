// The simulation session: the host's calls in the host's order, the step
// loop, and the checks of the block's profile.
#include "sim/run/session.h"

#include <cstring>

#include "sim/base/signal_elements.h"
#include "sim/base/worker_thread.h"
#include "sim/engine/describe_json.h"
#include "sim/engine/refused_param.h"
#include "sim/run/crash_watch.h"
#include "sim/state/state_match.h"

namespace plenvask::sim {

// Takes one block from loading to its end and checks its output on the way. The calls go
// initialise, propagate, start, then step or run, then finish; restoreState belongs between start
// and the first step. start may create check_, which follows the steps directly or, while
// batching_ is set, through batches_. Findings of the batches are kept and passed on later, ahead
// of any newer step warning. finished_ keeps the simulation from being ended a second time.
std::string CommandLineSpelling::setting(const std::string& option,
                                         const std::string& value) const {
  return value.empty() ? option : option + " " + value;
}

// Compares with the steps left instead of adding, which could overflow. If LAST_STEP were 100 and
// 98 steps were made, 2 more would pass and 3 would throw.
void checkStepRoom(long made, uint64_t more) {
  if (more <= static_cast<uint64_t>(LAST_STEP - made)) return;
  throw InputError("the simulation is at step " + std::to_string(made) + ": " +
                   std::to_string(more) + (more == 1 ? " more step" : " more steps") +
                   " would pass step " + std::to_string(LAST_STEP) + ", the last it counts");
}

const Spelling& commandLineSpelling() {
  static const CommandLineSpelling spelling;
  return spelling;
}

SimulationSetup Session::simulationSetup(const SessionSetup& setup) {
  SimulationSetup simulation;
  // Fills the FeedSetup base of the simulation's setup in one assignment; only the parameters,
  // which lose their labels here, are copied one by one.
  static_cast<FeedSetup&>(simulation) = setup.feed;
  for (const ParamValue& param : setup.params) simulation.params.push_back(param.value);
  return simulation;
}

// The setup argument is moved from first, so the later initialisers read setup_. The simulation's
// warnings go through stepWarning rather than straight to warnings_, so that pending check
// findings are told before them.
Session::Session(SessionSetup setup, WarningSink warnings)
    : setup_(std::move(setup)),
      warnings_(std::move(warnings)),
      library_(setup_.blockPath),
      simulation_(library_.entry(), library_.name(), simulationSetup(setup_),
                  [this](long step, const std::string& text) { stepWarning(step, text); }) {
  if (setup_.spelling == nullptr) setup_.spelling = &commandLineSpelling();
  // Only the floating types can hold a NaN, so for other types the run loop never scans the data.
  watchingNaN_ = setup_.feed.dataType == DTYPE_DOUBLE || setup_.feed.dataType == DTYPE_SINGLE;
  simulation_.host().setCallWatch(reportingCrashWatch());
}

Session::~Session() {
  // Reached without a finish, for instance when an exception unwinds the session, the simulation
  // is ended as after a failure. Exceptions stop here because one leaving a destructor would
  // terminate the program.
  if (finished_) return;
  try {
    simulation_.finish(true);
  } catch (...) {
  }
}

void Session::initialise() {
  try {
    simulation_.initialise();
  } catch (const SimulationError& error) {
    // Looks for the parameter behind the block's message, so that the error can carry its label
    // and index. Where none is found the original error goes on unchanged.
    const std::optional<size_t> index =
        refusedParam(library_.entry(), library_.name(), simulationSetup(setup_), error.what());
    if (!index) throw;
    const std::string& label = setup_.params[*index].label;
    throw ParameterError(label.empty() ? error.what() : label + ": " + error.what(), error.what(),
                         *index);
  }
  profile_ = profileNamed(library_.name());
}

// The text starts with a space so that a caller can append it to a message as it is; it is empty
// where there is nothing to tell.
std::string Session::resetInputHint() const {
  const std::string setting =
      profile_ != nullptr ? profile_->resetInputSetting(*setup_.spelling) : "";
  return setting.empty() ? "" : " (it has one " + setting + ")";
}

void Session::propagate() {
  simulation_.propagate();
}

std::string Session::describe() const {
  return describeJson(simulation_);
}

ProfileFacts Session::facts() const {
  ProfileFacts facts;
  for (const ParamValue& param : setup_.params) facts.params.push_back(param.value);
  facts.dims = setup_.feed.dataDims;
  facts.frames = setup_.feed.frames;
  facts.complex = setup_.feed.complex;
  facts.single = setup_.feed.dataType == DTYPE_SINGLE;
  return facts;
}

bool Session::start(StepFeed* feed) {
  if (profile_ != nullptr)
    for (const std::string& warning : profile_->setupWarnings(facts(), *setup_.spelling))
      warnings_(0, warning);
  // A null feed counts as having a step. The block is started even when the feed has none; the
  // caller learns that from the result.
  const bool hasStep = feed == nullptr || feed->prepare();
  simulation_.start();
  if (profile_ != nullptr && setup_.accuracyCheck) {
    ProfileFacts checked = facts();
    checked.output = simulation_.outputShape();
    check_ = profile_->accuracyCheck(
        checked, *setup_.spelling,
        [this](long step, const std::string& text) { checkWarning(step, text); });
  }
  return hasStep;
}

bool Session::resetting() const {
  const PortSignal& reset = simulation_.resetPort();
  // Without a reset port there is no reset. Any value but zero resets, a NaN included, since it
  // compares unequal to 0.0.
  return reset.data != nullptr && reset.part(0) != 0.0;
}

void Session::stepWarning(long step, const std::string& text) {
  // What the checks found in the steps before comes first.
  if (batching_) {
    batches_->drain();
    passCheckWarnings();
  }
  warnings_(step, text);
}

void Session::tellFirstNaN(long step, const StepFeed& feed) {
  const PortSignal& data = simulation_.dataPort();
  const size_t part = firstNaNPart(data);
  // Cleared for good, so the warning comes once in a session, even over several runs.
  watchingNaN_ = false;
  // A complex element takes two parts, so part 5 belongs to element 2.
  const size_t element = data.complex ? part / 2 : part;
  std::string name = feed.elementName(element);
  if (name.empty()) name = inputElementName(setup_.feed.dataDims, element);
  stepWarning(step, firstNaNText(name));
}

std::string firstNaNText(const std::string& element) {
  return "the data input's first NaN, in " + element +
         ": a running statistic stays NaN after it until a reset";
}

// Called by the check. While batches are on, a finding is kept until passCheckWarnings tells it,
// as the check may lag behind the steps.
void Session::checkWarning(long step, const std::string& text) {
  if (batching_)
    batches_->keep(step, text);
  else
    warnings_(step, text);
}

void Session::catchUpChecks() {
  if (!batching_) return;
  // Drained while batching_ is still set, because checkWarning keeps findings only then; clearing
  // the flag first would send them straight to warnings_.
  batches_->drain();
  batching_ = false;
  passCheckWarnings();
}

void Session::passCheckWarnings() {
  for (const auto& [step, text] : batches_->take()) warnings_(step, text);
}

bool Session::startBatches(const StepFeed& feed, const StepSink& sink, const RunLimits& limits) {
  if (!check_ || !limits.checkInBatches) return false;
  if (!batches_)
    batches_ =
        std::make_unique<BatchedCheck>(*check_, simulation_.dataPort(), simulation_.outputPort());
  // The batches are offered the steps where feed and sink hold them only if both do and in the
  // same element order; otherwise they get null. The BatchedCheck itself is made once and serves
  // later runs too.
  const HeldPort data = feed.held(), output = sink.held();
  const HeldSteps held{data.first, output.first, data.stepBytes, output.stepBytes, data.cOrder};
  const bool holds =
      data.first != nullptr && output.first != nullptr && data.cOrder == output.cOrder;
  return batches_->startRun(simulation_.steps() + 1, holds ? &held : nullptr,
                            limits.checkBehind && hasSpareCore());
}

void Session::step() {
  // The check is called directly below, so it must first be done with the steps of earlier
  // batches.
  catchUpChecks();
  const long step = simulation_.steps() + 1;
  setReportedStep(step);
  simulation_.stepSignals();
  setReportedStep(0);
  if (check_) check_->step(step, simulation_.dataPort(), resetting(), simulation_.outputPort());
}

long Session::run(StepFeed& feed, StepSink& sink, const RunLimits& limits) {
  if (!startBatches(feed, sink, limits)) {
    // An earlier run may have left its batches open; they are finished before runSteps calls the
    // check directly.
    if (batching_) catchUpChecks();
    return runSteps(feed, sink, limits, nullptr);
  }
  // Until the checks catch up, the check is the batches'.
  batching_ = true;
  long made = 0;
  try {
    made = runSteps(feed, sink, limits, batches_.get());
  } catch (...) {
    // What the checks found before the step that failed comes first; a
    // failure of their own is not the one to report.
    try {
      catchUpChecks();
    } catch (...) {
    }
    throw;
  }
  // Without catchUp, batching_ stays set after the run, and the findings wait for a later call
  // that collects them, such as step or finish.
  if (limits.catchUp)
    catchUpChecks();
  else
    batches_->handOver();
  return made;
}

namespace {

// The crash report's step, set before each output call of a run and left
// until the run ends: between the calls the watch tells that none is made.
struct ReportedStepCleared {
  ReportedStepCleared() = default;
  ReportedStepCleared(const ReportedStepCleared&) = delete;
  ReportedStepCleared& operator=(const ReportedStepCleared&) = delete;
  // A destructor does this so that the step is also cleared when the run ends by an exception.
  ~ReportedStepCleared() { setReportedStep(0); }
};

}  // namespace

long Session::runSteps(StepFeed& feed, StepSink& sink, const RunLimits& limits,
                       BatchedCheck* batches) {
  const ReportedStepCleared cleared;
  Simulation::OutputRun calls(simulation_);
  long made = 0;
  const auto stopped = [&limits] { return limits.stop != nullptr && *limits.stop != 0; };
  // What a step keeps lives outside this loop: a raise jumps out of it.
  auto steps = [&] {
    // The limit counts the simulation's steps, not those of this call: with 100 steps made before
    // and a limit of 150, this run makes 50.
    while (!limits.steps || simulation_.steps() < *limits.steps) {
      if (stopped()) return;
      // Ending exactly at the last step is fine; only a feed that still has data makes it an
      // error.
      if (simulation_.steps() == LAST_STEP) {
        if (feed.more()) checkStepRoom(LAST_STEP, 1);
        return;
      }
      const long step = simulation_.steps() + 1;
      // The stop flag is read again after the fill, since it may have been set while the feed
      // waited for input; the filled step is then not made.
      if (!feed.fill(step, simulation_.dataPort(), simulation_.resetPort()) || stopped()) return;
      setReportedStep(step);
      calls.step();
      // The flag is tested first, which spares the scan of the data once the first NaN has been
      // told.
      if (watchingNaN_ && holdsNaN(simulation_.dataPort())) tellFirstNaN(step, feed);
      if (batches == nullptr && check_)
        check_->step(step, simulation_.dataPort(), resetting(), simulation_.outputPort());
      sink.take(step, simulation_.outputPort());
      // A batch may hold the step where the sink has put it.
      if (batches != nullptr && batches->step(step, resetting())) passCheckWarnings();
      ++made;
      if (limits.observer != nullptr) limits.observer->stepped(step);
    }
  };
  if (!calls.loop(steps)) calls.raised();
  return made;
}

// Serves both as the state to be saved and, in restoreState, as the description of this session
// that a saved state is compared with.
SavedState Session::saveState() const {
  const BlockRecord* S = simulation_.host().record();
  SavedState state;
  state.blockName = library_.name();
  state.recordVersion = S->sizes.version;
  for (const ParamValue& param : setup_.params) state.params.push_back(param.value);
  const PortSignal& data = simulation_.dataPort();
  state.dataDims = simulation_.host().inputDims(0);
  state.frames = setup_.feed.frames;
  state.complex = data.complex;
  state.dataType = data.dataType;
  state.hasReset = simulation_.resetPort().data != nullptr;
  // Without a reset port the type comes from the setup, so the field is filled either way.
  state.resetType = state.hasReset ? simulation_.resetPort().dataType : setup_.feed.resetType;
  const OutputShape output = simulation_.outputShape();
  state.outputDims = output.dims;
  state.outputType = output.dataType;
  state.sampleTime = setup_.feed.sampleTime;
  state.offsetTime = setup_.feed.offsetTime;
  state.steps = simulation_.steps();
  for (int32_t index = 0; index < S->numWorkVectors; ++index) {
    const WorkVectorRecord& record = S->workVectors[index];
    SavedWorkVector vector{record.name != nullptr ? record.name : "",
                           record.width,
                           record.dataType,
                           record.complexSignal == CPLX_YES,
                           {}};
    // A complex vector of width 3 with 8-byte elements takes 3 * 8 * 2 = 48 bytes.
    const size_t bytes = static_cast<size_t>(record.width) * kit::dataTypeSize(record.dataType) *
                         (vector.complex ? 2 : 1);
    const auto* first = static_cast<const std::byte*>(record.data);
    // A vector without memory is saved as zeros of its full size, so the data length always
    // follows from width, type and complexity.
    if (first != nullptr)
      vector.data.assign(first, first + bytes);
    else
      vector.data.assign(bytes, std::byte{0});
    state.work.push_back(std::move(vector));
  }
  // Tells whether a check exists, not whether one was asked for: a block whose profile offers none
  // saves false.
  state.accuracyCheck = check_ != nullptr;
  if (check_) state.checkState = check_->state();
  state.names = setup_.names;
  return state;
}

void Session::restoreState(const SavedState& state, const std::string& name) {
  // Compared before anything is written, so a state that differs is refused with the work vectors,
  // the check and the step count untouched.
  const std::string differs = firstDifference(state, saveState(), profile_, *setup_.spelling);
  if (!differs.empty()) throw stateRefusal(name, differs);

  BlockRecord* S = simulation_.host().record();
  for (size_t k = 0; k < state.work.size(); ++k)
    if (!state.work[k].data.empty())
      std::memcpy(S->workVectors[k].data, state.work[k].data.data(), state.work[k].data.size());
  if (check_) {
    try {
      check_->restore(state.checkState);
    } catch (const std::invalid_argument& error) {
      throw InputError(name + ": " + error.what());
    }
  }
  // The next step is then state.steps + 1.
  simulation_.continueFrom(state.steps);
  // Stamps are this run's own: a run without them writes computed times.
  if (setup_.names.columns.empty()) setup_.names.columns = state.names.columns;
}

void Session::finishToContinue() {
  if (finished_) return;
  // Set before the call, so that if finish throws the destructor does not end the simulation
  // again. Unlike finish, this path neither finishes the check nor tells closing notes.
  finished_ = true;
  simulation_.finish();
}

void Session::finish(bool afterFailure) {
  if (finished_) return;
  finished_ = true;
  // The order matters: pending findings are collected while batches_ exists, and the check is
  // finished only once no batch uses it. After a failure these closing steps are left out and only
  // the simulation is ended.
  if (!afterFailure) catchUpChecks();
  batches_.reset();
  if (check_ && !afterFailure) check_->finish();
  // A run that made no step has nothing to note.
  if (profile_ != nullptr && !afterFailure && simulation_.steps() > 0)
    for (const std::string& note : profile_->closingNotes(facts(), *setup_.spelling))
      warnings_(0, note);
  simulation_.finish(afterFailure);
}

}  // namespace plenvask::sim
