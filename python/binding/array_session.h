// One block through one simulation session for the Python module, with each
// step's signals moved as raw bytes between NumPy arrays in C order and the
// ports' column-major storage.
#ifndef PLENVASK_BINDING_ARRAY_SESSION_H
#define PLENVASK_BINDING_ARRAY_SESSION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/port_layout.h"
#include "sim/run/session.h"

namespace plenvask::binding {

// The plug-in library could not be loaded or has no entry.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A warning, with the step (1-based) it came at; 0 outside steps.
struct BlockWarningText {
  long step = 0;
  std::string text;
};

// What the package's simulate, Block and plot give the session, their
// values checked there for type and here for range.
struct SessionArguments {
  std::string blockPath;
  std::vector<double> params;  // the block's dialog parameters, in order
  std::vector<int64_t> dims;   // a width, or rows and columns
  std::string dimsText;        // as the caller wrote it, for messages
  sim::FeedSetup feed;         // the rest of the inputs: their type, complexity and times
  std::string sampleTimeText, offsetText;  // as the caller wrote them
  bool accuracyCheck = true;
  // Whether the caller gives a reset signal, to check that the block has a
  // reset input exactly then; open: not checked.
  std::optional<bool> wantReset;
};

class ArraySession {
 public:
  // Loads the plug-in, then sets the block up and starts it. Throws
  // LoadError, sim::ParameterError or sim::SimulationError (the block's
  // text), or sim::UsageError (a setting out of range, or the block's reset
  // input is not as wantReset asks).
  explicit ArraySession(const SessionArguments& arguments);
  ArraySession(const ArraySession&) = delete;
  ArraySession& operator=(const ArraySession&) = delete;
  // Ends the simulation if finish() was not called; its outcome is dropped.
  ~ArraySession();

  bool hasResetInput() const { return session_->hasResetInput(); }
  // Where the block would have a reset input, when its profile tells.
  std::string resetInputHint() const { return session_->resetInputHint(); }
  // What plenvask-sim --describe prints for the same block and input.
  const std::string& describeJson() const { return describe_; }
  // The code-generation record, one string per line.
  std::vector<std::string> codegenLines();

  const PortLayout& input() const { return input_; }
  const PortLayout& output() const { return output_; }
  size_t resetBytes() const { return resetBytes_; }

  // steps steps: input holds them in C order of the input's shape, resets
  // one element of the reset input's type each (ignored without a reset
  // input), output receives them in C order of the output's shape. Throws
  // sim::SimulationError with the block's text; the simulation has then
  // ended. more: a run of the same arrays' next steps follows, and the
  // checks may still read these steps until then (the arrays must live).
  void run(const std::byte* input, const std::byte* resets, std::byte* output, size_t steps,
           bool more = false);
  // Before the runs of one call over arrays of steps steps: makes the
  // pages of the output they write present ahead of them, on a thread of
  // their own, until the run that has no more after it; and has them check
  // their steps behind them where the call is long enough.
  void beginCall(std::byte* output, size_t steps);
  // After a call whose runs stopped before the one with no more after it
  // (an interrupt between them) and that keeps the simulation: the checks
  // reach the last step made, their warnings are kept for takeWarnings(),
  // and the output's readying ends; the arrays may go after it. Throws
  // what the check threw.
  void endCall();
  // mdlFinish, once, after the checks' last words; throws
  // sim::SimulationError if the block reports one.
  void finish();
  // mdlFinish of a simulation whose state was saved to go on elsewhere,
  // without the checks' last words (Session::finishToContinue).
  void finishToContinue() { session_->finishToContinue(); }
  // Ends the simulation after a failure outside the block; no outcome is looked at.
  void abandon();
  bool finished() const { return session_->finished(); }
  long steps() const { return session_->steps(); }
  // The state after the last step, and a continuation from one before the
  // first step (Session::saveState, Session::restoreState).
  sim::SavedState saveState() const { return session_->saveState(); }
  void restoreState(const sim::SavedState& state, const std::string& name) {
    session_->restoreState(state, name);
  }

  // The input's column names and stamp column (Session::names, setNames).
  const sim::InputNames& names() const { return session_->names(); }
  void setNames(sim::InputNames names) { session_->setNames(std::move(names)); }

  // The warnings given since the last call, oldest first.
  std::vector<BlockWarningText> takeWarnings();

 private:
  std::unique_ptr<sim::Session> open(const SessionArguments& arguments);

  class OutputReadied;
  std::vector<BlockWarningText> warnings_;
  std::unique_ptr<OutputReadied> readied_;
  bool behind_ = false;
  std::unique_ptr<sim::Session> session_;
  std::string describe_;
  PortLayout input_, output_;
  size_t resetBytes_ = 0;
};

}  // namespace plenvask::binding

#endif  // PLENVASK_BINDING_ARRAY_SESSION_H
