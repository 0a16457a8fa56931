// Work in a child process: fork, a pipe for the result, waitpid for the end.
#include "validate/isolated_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

namespace plenvask::validate {

namespace {

// The status byte that starts a completed child's text.
constexpr char COMPLETED = '+';

void writeAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = write(fd, text.data() + written, text.size() - written);
    if (count <= 0) return;
    written += static_cast<size_t>(count);
  }
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) return text;
    text.append(buffer, static_cast<size_t>(count));
  }
}

[[noreturn]] void childMain(int fd, const std::function<std::string()>& work,
                            unsigned timeoutSeconds) {
  alarm(timeoutSeconds);
  std::string text;
  try {
    text = COMPLETED + work();
  } catch (const std::exception& error) {
    text = std::string("the check stopped on an error: ") + error.what();
  } catch (...) {
    text = "the check stopped on an unknown error";
  }
  writeAll(fd, text);
  close(fd);
  _exit(0);
}

std::string endingOf(int status, unsigned timeoutSeconds) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGALRM) return "did not finish within " + std::to_string(timeoutSeconds) + " s";
    return std::string("crashed with signal ") + std::to_string(signal) + " (" + strsignal(signal) +
           ")";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "ended with exit status " + std::to_string(WEXITSTATUS(status));
  return "ended without a result";
}

}  // namespace

ChildOutcome runInChild(const std::function<std::string()>& work, unsigned timeoutSeconds) {
  ChildOutcome outcome;
  int fds[2];
  if (pipe(fds) != 0) return outcome;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return outcome;
  }
  if (child == 0) {
    close(fds[0]);
    childMain(fds[1], work, timeoutSeconds);
  }
  outcome.forked = true;
  close(fds[1]);
  std::string text = readAll(fds[0]);
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!text.empty() && text[0] == COMPLETED && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    outcome.completed = true;
    outcome.text = text.substr(1);
  } else {
    outcome.text = text;
    outcome.ending = text.empty() || text[0] == COMPLETED ? endingOf(status, timeoutSeconds) : text;
  }
  return outcome;
}

CheckResult runCheckIsolated(const std::function<CheckResult()>& check, unsigned timeoutSeconds) {
  const ChildOutcome outcome = runInChild(
      [&check] {
        const CheckResult result = check();
        return std::string(1, static_cast<char>('0' + static_cast<int>(result.status))) +
               result.detail;
      },
      timeoutSeconds);
  if (!outcome.forked) return check();
  if (!outcome.completed) return failed("the check's process " + outcome.ending);
  return {static_cast<Status>(outcome.text[0] - '0'), outcome.text.substr(1)};
}

}  // namespace plenvask::validate
