// Running a block from signal files, and what ends such a run.
#include "sim/run/file_run.h"

#include <new>

#include "sim/base/exit_status.h"
#include "sim/base/interrupt.h"
#include "sim/base/signal_elements.h"
#include "sim/base/time_stamps.h"
#include "sim/options/help_text.h"
#include "sim/profiles/block_profile.h"

namespace plenvask::sim {

namespace {

// The steps of a data source, and the values of a reset source, stored
// into the ports.
class SourceFeed : public StepFeed {
 public:
  SourceFeed(DataSource& data, ResetSource* reset)
      : data_(data), reset_(reset), interrupt_(interruptFlag()) {}

  bool prepare() override {
    hasFirst_ = data_.next(parts_);
    return hasFirst_;
  }

  bool fill(long step, const PortSignal& data, const PortSignal& reset) override {
    // The files' own step: the run's, less the steps of a state it continues.
    const long local = step - before_;
    // The first step was read before the ports were there; the others go
    // straight into the port where the source holds them in its type.
    if (local == 1 || !data_.writesInto(data)) {
      if (local == 1 ? !hasFirst_ : !data_.next(parts_)) return false;
      filled_ = true;
      if (*interrupt_ != 0) return false;
      storeStep(data, parts_, step);
    } else {
      if (!data_.nextInto(data)) return false;
      filled_ = true;
      if (*interrupt_ != 0) return false;
    }
    if (reset_ != nullptr && reset.data != nullptr)
      storeElement(reset.data, 0, reset.dataType, reset_->next(local));
    return true;
  }

  bool more() override { return filled_ ? data_.next(parts_) : hasFirst_; }

  void continueAfter(long steps) { before_ = steps; }
  std::string elementName(size_t element) const override { return data_.elementColumn(element); }

 private:
  DataSource& data_;
  ResetSource* reset_;
  const volatile std::sig_atomic_t* interrupt_;
  std::vector<double> parts_;
  bool hasFirst_ = false;
  bool filled_ = false;  // a step of the files was read
  long before_ = 0;
};

}  // namespace

FileRun::FileRun(const RunOptions& options, std::string blockPath, WarningSink warnings,
                 const Spelling& spelling)
    : options_(options),
      blockPath_(std::move(blockPath)),
      warnings_(std::move(warnings)),
      spelling_(spelling) {}

FileRun::~FileRun() = default;

std::vector<FileUse> inputFileUses(const RunOptions& options) {
  std::vector<FileUse> uses;
  if (options.input) uses.push_back({"--input", *options.input, false});
  if (options.reset) uses.push_back({"--reset", *options.reset, false});
  return uses;
}

void FileRun::openInputs(const std::vector<FileUse>& outputs) {
  std::vector<FileUse> uses = inputFileUses(options_);
  uses.insert(uses.end(), outputs.begin(), outputs.end());
  checkDistinctFiles(uses);
  if (options_.input) input_ = std::make_unique<InputFile>(*options_.input);
  if (options_.reset) resetFile_ = std::make_unique<InputFile>(*options_.reset);
  if (input_) {
    DataRequest request;
    request.in = &input_->stream();
    request.path = *options_.input;
    request.name = input_->name();
    request.dims = options_.dims;
    request.complex = options_.complex;
    request.dataType = options_.dataType;
    request.layout = options_.layout;
    data_ = openDataInput(request, options_.inputFormat);
    for (const std::string& text : data_.warnings) warnings_(0, text);
  } else {
    data_.dims = options_.dims.value_or(kit::Dims::vector(1));
    data_.complex = options_.complex;
    data_.dataType = options_.dataType.value_or(DTYPE_DOUBLE);
  }
  if (resetFile_)
    reset_ = openResetInput(
        {&resetFile_->stream(), *options_.reset, resetFile_->name(), options_.resetType});
  else
    reset_.resetType = options_.resetType.value_or(DTYPE_DOUBLE);
}

Session& FileRun::setUp(bool simulating) {
  SessionSetup setup;
  setup.blockPath = blockPath_;
  // The named parameters and their defaults are the block's profile's: a
  // block the host has no profile of gets only the parameters given.
  setup.params = paramValues(options_.params, profileOfFile(blockPath_));
  setup.feed = {data_.dims,       options_.frames,     data_.complex,      data_.dataType,
                reset_.resetType, options_.sampleTime, options_.offsetTime};
  setup.names = data_.names;
  setup.accuracyCheck = options_.accuracyCheck;
  setup.spelling = &spelling_;
  session_ = std::make_unique<Session>(std::move(setup), warnings_);
  session_->initialise();
  if (!session_->hasResetInput() && options_.reset)
    throw UsageError("--reset: the block has no reset input" + session_->resetInputHint());
  if (session_->hasResetInput() && simulating && !options_.reset)
    throw UsageError("the block has a reset input: --reset FILE is required");
  session_->propagate();
  return *session_;
}

void FileRun::start() {
  feed_ = std::make_unique<SourceFeed>(*data_.source, reset_.source.get());
  hasStep_ = session_->start(feed_.get());
}

void FileRun::resume(const SavedState& state, const std::string& name) {
  session_->restoreState(state, name);
  static_cast<SourceFeed&>(*feed_).continueAfter(state.steps);
  before_ = state.steps;
  if (options_.layout.timeStamps) options_.layout.timeStamps->startAt(state.steps + 1);
}

std::optional<long> FileRun::stepLimit() const {
  // --steps past the last step a simulation counts limits nothing: the
  // session refuses the step after it.
  if (!options_.steps || *options_.steps > LAST_STEP - before_) return std::nullopt;
  return *options_.steps + before_;
}

long FileRun::runSteps(StepSink& sink, StepObserver* observer) {
  if (!hasStep_) return 0;
  // Steps typed or piped to standard input are checked, and their findings
  // told, as they are made; a file's behind them where a core is spare.
  const bool interactive = options_.input && *options_.input == "-";
  return session_->run(*feed_, sink,
                       {stepLimit(), interruptFlag(), observer, !interactive, !interactive});
}

int reportInterrupt(const std::string& program, long stepsDone, std::ostream& err) {
  err << program << ": interrupted after step " << stepsDone << '\n';
  return EXIT_SIGNAL_BASE + interruptSignal();
}

int reportFailure(const std::string& program, std::exception_ptr failure, long stepsDone,
                  std::ostream& err) {
  try {
    std::rethrow_exception(failure);
  } catch (const UsageError& error) {
    err << usageErrorText(program, error.what());
    return EXIT_USAGE;
  } catch (const InputError& error) {
    // A read that the interrupt ended, or a write that failed with it.
    if (interruptSignal() != 0) return reportInterrupt(program, stepsDone, err);
    err << program << ": " << error.what() << '\n';
    return EXIT_USAGE;
  } catch (const SimulationError& error) {
    err << program << ": error: " << error.what() << '\n';
    return EXIT_BLOCK_ERROR;
  } catch (const ResourceError& error) {
    err << program << ": out of memory: " << error.what() << '\n';
    return EXIT_USAGE;
  } catch (const std::bad_alloc&) {
    err << program << ": out of memory\n";
    return EXIT_USAGE;
  } catch (const std::exception& error) {
    err << program << ": error: " << error.what() << '\n';
    return EXIT_BLOCK_ERROR;
  }
}

}  // namespace plenvask::sim
