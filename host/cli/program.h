// plenvask-sim's work once its options are read: a direct call, a
// description, a code-generation record or a whole simulation.
#ifndef PLENVASK_CLI_PROGRAM_H
#define PLENVASK_CLI_PROGRAM_H

#include <ostream>

#include "cli/program_options.h"

namespace plenvask::cli {

// Runs what options ask for; messages go to err. Returns the exit status.
int runProgram(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_PROGRAM_H
