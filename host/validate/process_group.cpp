// Process groups: the subreaper, the interrupt relay, ending a group.
#include "validate/process_group.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "validate/orphan_sweep.h"

namespace plenvask::validate::group {

namespace {

std::atomic<pid_t> running{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

constexpr int RELAYED[] = {SIGINT, SIGTERM, SIGHUP};

// Kills the running group and every process that left it, then ends the
// validator with the signal's own action (the handler was reset on entry).
extern "C" void relay(int signal) {
  const pid_t group = running.load();
  if (group > 0) kill(-group, SIGKILL);
  sweepOrphans(0);
  raise(signal);
}

}  // namespace

void prepareValidator() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  noteOwnChildren();
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct sigaction action {};
  action.sa_handler = relay;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : RELAYED) sigaddset(&action.sa_mask, signal);  // one sweep at a time
  for (int signal : RELAYED) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
  }
}

void enterOwnGroup(pid_t parent) {
  setpgid(0, 0);
  for (int signal : RELAYED) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == relay) std::signal(signal, SIG_DFL);
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);  // the validator ended before the line above
}

void setRunning(pid_t group) {
  running.store(group);
}

int endGroup(pid_t group) {
  if (kill(-group, 0) != 0) return 0;
  kill(-group, SIGKILL);
  int count = 0;
  for (;;) {
    if (waitpid(-group, nullptr, 0) > 0)
      ++count;
    else if (errno != EINTR)
      break;
  }
  return std::max(count, 1);
}

}  // namespace plenvask::validate::group
