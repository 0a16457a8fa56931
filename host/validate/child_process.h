// A child process that the validator starts, watches against a deadline and
// ends. The child sends its result through a pipe, sealed (result_seal.h).
// A top-level child (one
// the validator itself starts) leads a process group of its own, with its
// standard input from /dev/null and its standard output and error captured
// in pipes that the parent drains while it waits; a child started inside
// such a child shares its group and streams, so that the outer deadline and
// kill cover it too.
#ifndef PLENVASK_VALIDATE_CHILD_PROCESS_H
#define PLENVASK_VALIDATE_CHILD_PROCESS_H

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace plenvask::validate {

// What a child wrote to one of its standard streams.
struct CapturedStream {
  size_t bytes = 0;
  std::string kept;  // the first bytes, up to the stream's limit
};

enum class Ending {
  NotStarted,  // no pipe or no fork
  Exited,      // code: the exit status
  Signalled,   // code: the signal that ended it
  Stopped,     // code: the signal that stopped it; then killed
  OutOfTime,   // killed at the deadline
};

struct ChildRun {
  Ending ending = Ending::NotStarted;
  int code = 0;
  std::string startError;  // when not started
  std::string result;      // what the child sent after the seal
  // Bytes came through the result pipe, but not after the seal: the block
  // wrote them, or the child's own were cut.
  bool unsealed = false;
  CapturedStream out, err;
  // Processes still in the child's group after it ended by itself (killed
  // since); always 0 for a child that shares its parent's group.
  int leftBehind = 0;
  // Processes left alive outside the child's group, however it ended: a
  // block's child that made a session or group of its own (killed since);
  // always 0 for a child that shares its parent's group.
  int escaped = 0;
};

// How much of the standard error of a top-level child is kept.
constexpr size_t KEPT_ERROR_BYTES = 64 * 1024;

// Runs body() in a child, which sends what it returns, sealed, and exits
// with status 0; the child is killed (with its group and every process that
// left the group, for a top-level child) when it stops or is still running
// after limit.
ChildRun runChild(const std::function<std::string()>& body, std::chrono::milliseconds limit);

// Whether this process is a child that runChild started.
bool inChildProcess();

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_CHILD_PROCESS_H
