// plenvask-sim started as a process of its own, for tests that act on it
// while it runs or that look at how it ended: by a signal or a status.
#ifndef PLENVASK_TESTS_SIM_PROGRAM_PROCESS_H
#define PLENVASK_TESTS_SIM_PROGRAM_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace plenvask::test {

// How a process ended: its exit status, or the signal that killed it.
struct ProcessEnd {
  bool exited = false;
  int status = -1;  // when exited
  int signal = 0;   // when killed by a signal
};

// Starts plenvask-sim with args in dir; standard input from stdinPath, or
// closed when stdinPath is null; standard output and error to dir's
// ".stdout" and ".stderr". Returns -1 when it cannot start.
pid_t startProgram(const std::vector<std::string>& args, const ScratchDir& dir,
                   const char* stdinPath);

ProcessEnd waitForEnd(pid_t pid);

}  // namespace plenvask::test

#endif  // PLENVASK_TESTS_SIM_PROGRAM_PROCESS_H
