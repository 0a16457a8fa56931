// Running a piece of work in a child process, so that a block that crashes
// or hangs ends that process and not the validator.
#ifndef PLENVASK_VALIDATE_ISOLATED_RUN_H
#define PLENVASK_VALIDATE_ISOLATED_RUN_H

#include <functional>
#include <string>

#include "validate/check_result.h"

namespace plenvask::validate {

// How a child ended and what it sent.
struct ChildOutcome {
  bool forked = false;     // false: fork is unavailable and nothing ran
  bool completed = false;  // the work returned and its text came back whole
  std::string text;        // what the work returned
  std::string ending;      // when not completed: how the child ended
};

// Runs work in a child; its returned text comes back through a pipe. The
// child is killed after timeoutSeconds.
ChildOutcome runInChild(const std::function<std::string()>& work, unsigned timeoutSeconds);

// A check in a child process; a child that crashes, hangs or exits early
// gives a failure. Without fork the check runs in this process.
CheckResult runCheckIsolated(const std::function<CheckResult()>& check, unsigned timeoutSeconds);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_ISOLATED_RUN_H
