// Starting a child, draining its pipes while it runs, and ending it: at its
// own end, when it stops, or at the deadline.
#include "validate/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "validate/orphan_sweep.h"
#include "validate/process_group.h"
#include "validate/result_seal.h"
#include "validate/unique_fd.h"

namespace plenvask::validate {

namespace {

using Clock = std::chrono::steady_clock;

bool insideChild = false;

// Reads per stream and round: a stream that never pauses cannot hold the
// watch, and one round empties even the largest pipe.
constexpr int CHUNKS_PER_ROUND = 16;
constexpr size_t CHUNK = 64 * 1024;

// The parent's end of one of the child's pipes, and where its bytes go.
struct Drained {
  UniqueFd fd;
  std::string* kept;
  size_t* bytes;
  size_t keep;  // how many bytes to keep; the rest is only counted
};

void drain(Drained& stream) {
  std::vector<char> buffer(CHUNK);
  for (int chunk = 0; stream.fd && chunk < CHUNKS_PER_ROUND; ++chunk) {
    const ssize_t count = read(stream.fd.get(), buffer.data(), buffer.size());
    if (count > 0) {
      const auto size = static_cast<size_t>(count);
      *stream.bytes += size;
      const size_t room = stream.keep - std::min(stream.keep, stream.kept->size());
      stream.kept->append(buffer.data(), std::min(size, room));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      stream.fd.reset();  // every writer has closed it
    } else if (errno == EAGAIN) {
      return;
    }
  }
}

// A descriptor that becomes readable when the child ends; none where the
// kernel has no pidfd, and the watch then looks more often.
UniqueFd childEndFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return UniqueFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return UniqueFd();
#endif
}

struct End {
  Ending ending;
  int code = 0;
};

void reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void killChild(pid_t pid, bool ownGroup) {
  kill(ownGroup ? -pid : pid, SIGKILL);
  reap(pid);
}

// Drains the streams (the result first) until the child ends, stops or
// overruns the deadline; answers the child's request for the seal.
End watch(pid_t pid, std::vector<Drained>& streams, ResultSeal& seal, Clock::time_point deadline,
          bool ownGroup) {
  const UniqueFd endFd = childEndFd(pid);
  // Without a pidfd the child's end is seen at the next look; a stop is
  // always seen at the next look.
  const long lookMs = endFd ? 100 : 5;
  for (;;) {
    std::vector<pollfd> fds;
    for (const Drained& stream : streams)
      if (stream.fd) fds.push_back({stream.fd.get(), POLLIN, 0});
    if (endFd) fds.push_back({endFd.get(), POLLIN, 0});
    const long leftMs =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    poll(fds.data(), fds.size(), static_cast<int>(std::clamp(leftMs, 0L, lookMs)));
    for (Drained& stream : streams) drain(stream);
    seal.answer(*streams.front().bytes);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG | WUNTRACED) == pid) {
      if (WIFSTOPPED(status)) {
        killChild(pid, ownGroup);
        return {Ending::Stopped, WSTOPSIG(status)};
      }
      if (WIFSIGNALED(status)) return {Ending::Signalled, WTERMSIG(status)};
      return {Ending::Exited, WEXITSTATUS(status)};
    }
    if (Clock::now() >= deadline) {
      killChild(pid, ownGroup);
      return {Ending::OutOfTime};
    }
  }
}

// A top-level child's own group and standard streams.
void takeOwnStreams(Pipe& out, Pipe& err, pid_t parent) {
  group::enterOwnGroup(parent);
  const int nothing = open("/dev/null", O_RDONLY);
  if (nothing >= 0) {
    dup2(nothing, STDIN_FILENO);
    close(nothing);
  } else {
    close(STDIN_FILENO);
  }
  dup2(out.write.get(), STDOUT_FILENO);
  dup2(err.write.get(), STDERR_FILENO);
  out = {};
  err = {};
  // Unbuffered, so that what the block wrote is counted even if it crashes.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

// Closes every descriptor but the standard streams and the two kept: the
// block holds only the child's own pipes, none of those the validator was
// started with.
void closeAllBut(int one, int other) {
  if (one > other) std::swap(one, other);
  const auto closeFromTo = [](int first, unsigned last) {
    if (first >= 0 && static_cast<unsigned>(first) <= last)
      close_range(static_cast<unsigned>(first), last, 0);
  };
  closeFromTo(STDERR_FILENO + 1, static_cast<unsigned>(one - 1));
  closeFromTo(one + 1, static_cast<unsigned>(other - 1));
  closeFromTo(other + 1, ~0U);
}

[[noreturn]] void childSide(const std::function<std::string()>& body, Pipe& result,
                            ResultSeal& seal, Pipe* out, Pipe* err, pid_t parent) {
  insideChild = true;
  if (out != nullptr) takeOwnStreams(*out, *err, parent);
  result.read.reset();
  seal.enterChild();
  closeAllBut(result.write.get(), seal.childFd());
  const pid_t self = getpid();
  const std::string text = body();
  // A copy the block forked that returned through the work is no child of
  // the validator's: it ends here, sending nothing (and is counted as left
  // behind).
  if (getpid() != self) _exit(0);
  seal.sendSealed(result.write.get(), text);
  result.write.reset();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace

bool inChildProcess() {
  return insideChild;
}

ChildRun runChild(const std::function<std::string()>& body, std::chrono::milliseconds limit) {
  ChildRun run;
  const bool ownGroup = !insideChild;
  Pipe result = makePipe();
  ResultSeal seal;
  Pipe out, err;
  if (ownGroup) {
    out = makePipe();
    err = makePipe();
  }
  if (!result.ok() || !seal.ok() || (ownGroup && (!out.ok() || !err.ok()))) {
    run.startError = std::strerror(errno);
    return run;
  }
  if (ownGroup) group::prepareValidator();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    run.startError = std::strerror(errno);
    return run;
  }
  if (pid == 0)
    childSide(body, result, seal, ownGroup ? &out : nullptr, ownGroup ? &err : nullptr, parent);
  if (ownGroup) {
    group::setRunning(pid);
    setpgid(pid, pid);
  }
  const Clock::time_point deadline = Clock::now() + limit;
  size_t resultBytes = 0;
  std::string sealedResult;
  std::vector<Drained> streams;
  streams.push_back({std::move(result.read), &sealedResult, &resultBytes, SIZE_MAX});
  if (ownGroup) {
    streams.push_back({std::move(out.read), &run.out.kept, &run.out.bytes, 0});
    streams.push_back({std::move(err.read), &run.err.kept, &run.err.bytes, KEPT_ERROR_BYTES});
  }
  result.write.reset();
  out.write.reset();
  err.write.reset();
  const End end = watch(pid, streams, seal, deadline, ownGroup);
  run.ending = end.ending;
  run.code = end.code;
  if (ownGroup) {
    const int left = group::endGroup(pid);
    if (end.ending == Ending::Exited || end.ending == Ending::Signalled) run.leftBehind = left;
    run.escaped = sweepOrphans(pid);
    group::setRunning(0);
  }
  for (Drained& stream : streams) drain(stream);
  std::optional<std::string> opened = seal.opened(sealedResult);
  run.unsealed = !opened && !sealedResult.empty();
  run.result = std::move(opened).value_or(std::string());
  return run;
}

}  // namespace plenvask::validate
