// Running a piece of work in a child process, so that a block that crashes,
// hangs, stops, forks or writes to the standard streams does so there and
// not in the validator.
#ifndef PLENVASK_VALIDATE_ISOLATED_RUN_H
#define PLENVASK_VALIDATE_ISOLATED_RUN_H

#include <functional>
#include <string>

#include "validate/check_result.h"
#include "validate/child_process.h"

namespace plenvask::validate {

// How a child ended and what it sent.
struct ChildOutcome {
  bool forked = false;      // false: no process could be started and nothing ran
  bool completed = false;   // the work returned and its text came back whole
  std::string text;         // what the work returned
  std::string ending;       // when not completed: how the child ended (or why it did not start)
  int leftBehind = 0;       // processes of its group left when it ended (killed since)
  int escaped = 0;          // processes left alive outside its group (killed since)
  CapturedStream out, err;  // what it wrote to standard output and error
};

// Runs work in a child; its returned text comes back through a pipe. The
// child is killed when it stops or after timeoutSeconds. A child started by
// the validator itself has a process group and captured streams of its own;
// one started inside it shares them.
ChildOutcome runInChild(const std::function<std::string()>& work, unsigned timeoutSeconds);

// "the block wrote 5 bytes to standard output and 1 byte to standard error";
// empty when it wrote nothing.
std::string writtenNote(const ChildOutcome& outcome);

// A check run in a child process, and the standard error it wrote.
struct IsolatedCheck {
  CheckResult result;
  CapturedStream err;
};

// A check in a child process: a child that crashes, hangs, stops, exits
// early, sends a result without its seal or leaves processes behind (in its
// group or outside it) gives a failure; what it wrote to the
// standard streams is noted in the result's detail.
IsolatedCheck runCheckIsolated(const std::function<CheckResult()>& check, unsigned timeoutSeconds);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_ISOLATED_RUN_H
