// A simulation of a block fed from signal files, as the programs run it:
// the files checked and opened through the input formats, the session set
// up in the host's order, and the steps run into a sink until the input
// ends, the step limit or an interrupt; and the message and status of
// whatever ends a run early.
#ifndef PLENVASK_SIM_RUN_FILE_RUN_H
#define PLENVASK_SIM_RUN_FILE_RUN_H

#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/input/input_file.h"
#include "sim/input/input_formats.h"
#include "sim/options/run_options.h"
#include "sim/run/file_identity.h"
#include "sim/run/session.h"

namespace plenvask::sim {

class FileRun {
 public:
  // blockPath: the library to load (the front end's default when --block is
  // not given); warnings: where the session's warnings go.
  FileRun(const RunOptions& options, std::string blockPath, WarningSink warnings,
          const Spelling& spelling = commandLineSpelling());
  FileRun(const FileRun&) = delete;
  FileRun& operator=(const FileRun&) = delete;
  ~FileRun();

  // Checks that the inputs and the program's outputs are distinct files,
  // then opens the inputs and reads their headers (and a text table's first
  // line). Without --input the data input has the shape of --dims. Throws
  // UsageError or InputError.
  void openInputs(const std::vector<FileUse>& outputs);
  const DataInput& data() const { return data_; }
  // Where the input's time stamps go (--time-column); null where none are kept.
  std::shared_ptr<TimeStamps> timeStamps() const { return options_.layout.timeStamps; }
  // Loads the block, makes the initialisation call, checks --reset against
  // the block's reset input (required when simulating) and propagates.
  Session& setUp(bool simulating);
  Session& session() { return *session_; }
  const Session& session() const { return *session_; }
  // The first step read before memory is committed, then the block started.
  void start();
  // Once started and before the first step: continues from a saved state,
  // the files' first step being the one after it; InputError when the state
  // is not one of this run's (Session::restoreState).
  void resume(const SavedState& state, const std::string& name);
  // The last step --steps allows, counted from the start of a resumed run.
  std::optional<long> stepLimit() const;
  // Every step into sink, until the input ends, --steps or an interrupt;
  // returns the steps made.
  long runSteps(StepSink& sink, StepObserver* observer = nullptr);
  // The steps made so far.
  long steps() const { return session_ ? session_->steps() : 0; }

 private:
  RunOptions options_;
  std::string blockPath_;
  WarningSink warnings_;
  const Spelling& spelling_;
  std::unique_ptr<InputFile> input_, resetFile_;
  DataInput data_;
  ResetInput reset_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<StepFeed> feed_;
  bool hasStep_ = false;
  long before_ = 0;  // the steps of the state it continues
};

// The files a run reads, by the options that give them.
std::vector<FileUse> inputFileUses(const RunOptions& options);

// What a failure that ended a program's run says on err, and its exit
// status; an interrupt that ended it reports the last step done.
int reportFailure(const std::string& program, std::exception_ptr failure, long stepsDone,
                  std::ostream& err);
// "PROGRAM: interrupted after step K" and the status of the signal.
int reportInterrupt(const std::string& program, long stepsDone, std::ostream& err);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_RUN_FILE_RUN_H
