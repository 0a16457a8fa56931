// One simulation session, which every front end drives: the block loaded and
// set up in the host's order (initialisation call, parameters, propagation,
// work storage, start, initial conditions), its steps run with resets, its
// warnings and those of its profile's checks passed on, and its end.
#ifndef PLENVASK_SIM_RUN_SESSION_H
#define PLENVASK_SIM_RUN_SESSION_H

#include <csignal>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/input_names.h"
#include "sim/base/param_value.h"
#include "sim/engine/plugin_library.h"
#include "sim/engine/simulation.h"
#include "sim/profiles/block_profile.h"
#include "sim/run/batched_check.h"
#include "sim/state/state_file.h"

namespace plenvask::sim {

struct SessionSetup {
  std::string blockPath;  // the plug-in library
  std::vector<ParamValue> params;
  FeedSetup feed;                      // the inputs as proposed to the block
  InputNames names;                    // the data input's column names and stamp column
  bool accuracyCheck = true;           // the profile's, where the block has a profile
  const Spelling* spelling = nullptr;  // how messages write settings; null: the command line's
};

// A dialog parameter the block refused: what() is "LABEL: TEXT", or the
// block's text alone without a label.
class ParameterError : public SimulationError {
 public:
  ParameterError(const std::string& what, std::string blockText, size_t index)
      : SimulationError(what), blockText_(std::move(blockText)), index_(index) {}
  const std::string& blockText() const { return blockText_; }
  size_t index() const { return index_; }  // from 0

 private:
  std::string blockText_;
  size_t index_;
};

// Where a feed or a sink holds the steps of a run in memory until the run
// returns: the run's first step's signal and the bytes from one step to the
// next, each laid out as the port holds it or, where cOrder, a matrix in C
// order of its rows and columns; null where it holds none.
struct HeldPort {
  const void* first = nullptr;
  size_t stepBytes = 0;
  bool cOrder = false;
};

// Writes each step's inputs into the ports.
class StepFeed {
 public:
  virtual ~StepFeed() = default;
  // Where the data of the coming run's steps lies, for the checks to read
  // it there; asked before the run's first step.
  virtual HeldPort held() const { return {}; }
  // Reads what the first step needs before the run commits any memory;
  // false when the input holds no step. Throws InputError.
  virtual bool prepare() { return true; }
  // Fills the data port (and the reset port, whose data is null without a
  // reset input) for step (1-based); false when the input has ended.
  // Throws InputError.
  virtual bool fill(long step, const PortSignal& data, const PortSignal& reset) = 0;
  // Whether the input has a step after the last one filled: asked only at
  // the last step a simulation counts, which ends the run with an error
  // where there is one. Throws InputError.
  virtual bool more() { return true; }
  // How the input names a step's element (0-based) in messages, "column 3
  // ('current')"; empty: by its place, x3 or x(k,j).
  virtual std::string elementName(size_t) const { return ""; }
};

// Takes each step's output from the output port.
class StepSink {
 public:
  virtual ~StepSink() = default;
  // Where the coming run's outputs go as take() is given them.
  virtual HeldPort held() const { return {}; }
  virtual void take(long step, const PortSignal& output) = 0;
};

// Told after each step, on the step loop's thread.
class StepObserver {
 public:
  virtual ~StepObserver() = default;
  virtual void stepped(long step) = 0;
};

struct RunLimits {
  std::optional<long> steps;                         // at most this many steps in all
  const volatile std::sig_atomic_t* stop = nullptr;  // non-zero: no further step
  StepObserver* observer = nullptr;
  // The profile's step checks may run behind the steps on a thread of their
  // own, where the run has a spare core; what they find still comes in step
  // order, all of it before run() returns or throws.
  bool checkBehind = false;
  // The checks may take the steps in batches, and tell what they find a
  // batch later (or at a warning of the block's, or the end of the run);
  // false: each step is checked as it is made, and its findings told.
  bool checkInBatches = true;
  // At the end the checks reach the last step made and what they found is
  // told; false: they may still be behind, and the session's next call is
  // another run() over steps held alike, catchUpChecks() or finish().
  bool catchUp = true;
};

class Session {
 public:
  // Loads the plug-in (InputError when it cannot be loaded).
  Session(SessionSetup setup, WarningSink warnings);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // Ends the simulation if finish() was not called; its outcome is dropped.
  ~Session();

  // The initialisation call; a refused parameter throws ParameterError. The
  // block's profile is known from here on.
  void initialise();
  bool hasResetInput() const { return simulation_.hasResetInput(); }
  // The loaded block's profile; null when it has none.
  const BlockProfile* profile() const { return profile_; }
  // " (it has one in running mode with --reset-port 1)": where the block
  // would have a reset input, when its profile tells; empty otherwise.
  std::string resetInputHint() const;
  void propagate();
  // Flag 119: the code-generation record the block wrote, even when it then
  // failed.
  void writeCodegen(std::ostream& out) { simulation_.writeCodegen(out); }
  void declareWork() { simulation_.declareWork(); }
  // What plenvask-sim --describe prints: the block's sizes, ports and work.
  std::string describe() const;

  // The profile's setup warnings, then the feed's first step (before any
  // memory is committed; false when there is none), then the storage,
  // mdlStart and mdlInitializeConditions.
  bool start(StepFeed* feed = nullptr);
  const PortSignal& dataPort() const { return simulation_.dataPort(); }
  const PortSignal& resetPort() const { return simulation_.resetPort(); }
  const PortSignal& outputPort() const { return simulation_.outputPort(); }
  OutputShape outputShape() const { return simulation_.outputShape(); }

  // One output step on what the ports hold, then the profile's step checks.
  void step();
  // Steps from feed to sink until the feed ends, the limits or a stop;
  // returns the steps made in this call. A step begun is finished and handed
  // to the sink whole. A step after LAST_STEP is refused (checkStepRoom) where
  // the feed has one.
  long run(StepFeed& feed, StepSink& sink, const RunLimits& limits);
  long steps() const { return simulation_.steps(); }
  // After a run that left the checks behind: waits for them to reach the
  // last step made and passes on what they found.
  void catchUpChecks();

  // The names of the data input's columns and stamps, which the writers and
  // Python label the output by; setNames gives them once the input is
  // known (Python's Block learns them at its first labelled run).
  const InputNames& names() const { return setup_.names; }
  void setNames(InputNames names) { setup_.names = std::move(names); }

  // The simulation's state after the last whole step, to continue it in
  // another session.
  SavedState saveState() const;
  // Once started and before the first step: continues from a saved state.
  // Refuses one saved under other settings or by another block (InputError
  // "NAME: ..." naming what differs), else writes the work vectors'
  // contents and the check's state, and counts the steps on from its. A
  // session without column names takes the state's; the front end has
  // picked its columns by them.
  void restoreState(const SavedState& state, const std::string& name);

  // Tells what the checks and the profile's closing notes still have to
  // say, then mdlFinish, once; after a failure neither is looked at.
  void finish(bool afterFailure = false);
  bool finished() const { return finished_; }
  // Ends a simulation whose state was saved to go on in another session:
  // mdlFinish, checked, without the checks' last words, which the session
  // that ends the simulation tells.
  void finishToContinue();

  const std::vector<double>& sizes() const { return simulation_.sizes(); }
  const std::string& blockName() const { return library_.name(); }
  KobEntry entry() const { return library_.entry(); }
  const kit::BlockHost& host() const { return simulation_.host(); }

 private:
  static SimulationSetup simulationSetup(const SessionSetup& setup);
  ProfileFacts facts() const;
  bool resetting() const;
  // The block's warnings and the checks': while the checks run behind the
  // steps, a warning of a step's own waits for them to reach its step.
  void stepWarning(long step, const std::string& text);
  void checkWarning(long step, const std::string& text);
  // Tells the data input's first NaN, which the port holds, once, at its step.
  void tellFirstNaN(long step, const StepFeed& feed);
  // Whether this run's checks take its steps in batches, and where.
  bool startBatches(const StepFeed& feed, const StepSink& sink, const RunLimits& limits);
  // What the checks found so far, passed on without waiting.
  void passCheckWarnings();
  long runSteps(StepFeed& feed, StepSink& sink, const RunLimits& limits, BatchedCheck* batches);

  SessionSetup setup_;
  WarningSink warnings_;
  PluginLibrary library_;
  Simulation simulation_;
  const BlockProfile* profile_ = nullptr;
  std::unique_ptr<StepCheck> check_;
  std::unique_ptr<BatchedCheck> batches_;  // check_ told of steps in batches, once a run may
  bool batching_ = false;                  // from such a run until they catch up: check_ is theirs'
  bool watchingNaN_ = true;                // a floating data input whose NaN is not yet told
  bool finished_ = false;
};

// The last step a simulation counts: its step numbers are longs.
inline constexpr long LAST_STEP = std::numeric_limits<long>::max();
// Throws InputError when more steps after step made would pass LAST_STEP.
void checkStepRoom(long made, uint64_t more);
// The warning of the data input's first NaN, in the input's element named
// (x3, x(2,1) or a column's name): "the data input's first NaN, in x3: ...".
std::string firstNaNText(const std::string& element);

// How the command line writes a setting: "--running 1", "--no-accuracy-check".
class CommandLineSpelling : public Spelling {
 public:
  std::string setting(const std::string& option, const std::string& value) const override;
};
const Spelling& commandLineSpelling();

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_RUN_SESSION_H
