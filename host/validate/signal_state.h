// The process's signal state: the action of every signal and the calling
// thread's signal mask. A block shares its host's process, so a block that
// ignores, catches or blocks a signal changes the host's: a host whose
// interrupt (SIGINT, SIGTERM) a block turned off can no longer be stopped.
#ifndef PLENVASK_VALIDATE_SIGNAL_STATE_H
#define PLENVASK_VALIDATE_SIGNAL_STATE_H

#include <signal.h>

#include <string>
#include <vector>

namespace plenvask::validate {

class SignalState {
 public:
  // The state as it is now.
  static SignalState now();

  // What differs in this state from earlier, for "changed ...": "the action
  // of SIGINT, SIGTERM", "the signal mask (blocked SIGHUP, SIGINT, SIGQUIT
  // and 57 more)", both joined by " and "; empty when nothing does.
  std::string changesSince(const SignalState& earlier) const;

 private:
  struct Action {
    int signal;
    struct sigaction action;
  };
  std::vector<Action> actions_;  // every signal whose action can be read
  sigset_t mask_{};
};

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_SIGNAL_STATE_H
