// The command line of plenvask-validate: the shared rows of the parameters
// and the signal, and the validator's own.
#ifndef PLENVASK_VALIDATE_VALIDATE_OPTIONS_H
#define PLENVASK_VALIDATE_VALIDATE_OPTIONS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/options/run_options.h"

namespace plenvask::validate {

inline constexpr const char* PROGRAM = "plenvask-validate";

struct ValidateOptions {
  std::string block;  // the library to check
  bool json = false;
  bool list = false;
  std::vector<std::string> checks;  // empty: every check
  // From --param, the named parameters or --params-set; one empty set
  // without any of them.
  std::vector<std::vector<double>> parameterSets;
  // The shared rows as read: the parameters, and the signal (--input, its
  // shape, type and layout); without --input the signal is random.
  sim::RunOptions run;
  size_t steps = 32;  // of the random signal; at most, of --input
  uint64_t seed = 1;
  int orders = 8;
  std::string compareBlock;      // another build of the block to compare with; empty: none
  unsigned timeoutSeconds = 10;  // each check's deadline
};

// What the command line asks for: options to run with, or an exit with text
// for standard output (help, version) or standard error (a usage error).
struct ValidateCommandLine {
  std::optional<ValidateOptions> options;
  int exitStatus = 0;
  std::string out, err;
};

ValidateCommandLine parseValidateCommandLine(int argc, const char* const* argv);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_VALIDATE_OPTIONS_H
