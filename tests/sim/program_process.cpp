/*
 * Starts the simulator in a scratch directory without waiting for it, then collects how it ended.
 * startProgram spawns it with chosen files as its standard streams; startProgramWithFileSizeLimit
 * forks by hand, because the resource limit has to be set between fork and exec. Both return a pid
 * that the caller passes once to waitForEnd, which reaps the child.
 */
#include "program_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

extern char** environ;

namespace plenvask::test {

namespace {

// The program's argument vector: its path, then args.
struct Arguments {
  // Pointers are taken only after text is complete, since a growing vector may move its strings.
  explicit Arguments(const std::vector<std::string>& args) : text({PLENVASK_SIM_PATH}) {
    text.insert(text.end(), args.begin(), args.end());
    for (std::string& arg : text) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
  }
  std::vector<std::string> text;
  std::vector<char*> pointers;
};

}  // namespace

pid_t startProgram(const std::vector<std::string>& args, const ScratchDir& dir,
                   const char* stdinPath, const char* stdoutPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinPath != nullptr)
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath, O_RDONLY, 0);
  else
    posix_spawn_file_actions_addclose(&actions, 0);
  const std::string out = stdoutPath != nullptr ? stdoutPath : (dir.path() / ".stdout").string();
  const std::string err = (dir.path() / ".stderr").string();
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Added after the opens, so a relative stdinPath or stdoutPath is resolved in the caller's
  // directory.
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  Arguments arguments(args);
  std::vector<char*>& argv = arguments.pointers;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, PLENVASK_SIM_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

pid_t startProgramWithFileSizeLimit(const std::vector<std::string>& args, const ScratchDir& dir,
                                    rlim_t bytes) {
  // These strings are built before the fork because allocating memory in the child is not
  // async-signal-safe.
  const std::string out = (dir.path() / ".stdout").string();
  const std::string err = (dir.path() / ".stderr").string();
  Arguments arguments(args);
  // The child calls only what is safe between fork and exec.
  const pid_t pid = fork();
  // Covers the parent and a failed fork, whose -1 is also startProgram's failure value.
  if (pid != 0) return pid;
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || outFd < 0 || errFd < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 ||
      dup2(errFd, 2) < 0 || chdir(dir.path().c_str()) != 0)
    _exit(127);
  // Soft and hard limits are equal, so an unprivileged program cannot raise its own.
  const rlimit limit{bytes, bytes};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  // An ignored signal stays ignored across exec, so the default is restored here.
  signal(SIGXFSZ, SIG_DFL);
  execv(PLENVASK_SIM_PATH, arguments.pointers.data());
  _exit(127);
}

ProcessEnd waitForEnd(pid_t pid) {
  int status = 0;
  ProcessEnd end;
  // A failed wait leaves the defaults: not exited, status -1, signal 0.
  if (waitpid(pid, &status, 0) != pid) return end;
  end.exited = WIFEXITED(status);
  if (end.exited) end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

}  // namespace plenvask::test
