// plenvask-sim started as a process of its own, for tests that act on it
// while it runs or that look at how it ended: by a signal or a status.
#ifndef PLENVASK_TESTS_SIM_PROGRAM_PROCESS_H
#define PLENVASK_TESTS_SIM_PROGRAM_PROCESS_H

#include <sys/resource.h>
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
// closed when stdinPath is null; standard output to stdoutPath, or dir's
// ".stdout" when it is null; standard error to dir's ".stderr". Returns -1
// when it cannot start.
pid_t startProgram(const std::vector<std::string>& args, const ScratchDir& dir,
                   const char* stdinPath, const char* stdoutPath = nullptr);

// Starts plenvask-sim as startProgram does with standard input from
// /dev/null, under a limit of bytes on the size of the files it writes, and
// with SIGXFSZ as the system has it by default (the end of the process).
pid_t startProgramWithFileSizeLimit(const std::vector<std::string>& args, const ScratchDir& dir,
                                    rlim_t bytes);

ProcessEnd waitForEnd(pid_t pid);

}  // namespace plenvask::test

#endif  // PLENVASK_TESTS_SIM_PROGRAM_PROCESS_H
