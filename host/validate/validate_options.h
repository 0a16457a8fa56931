// The command line of plenvask-validate.
#ifndef PLENVASK_VALIDATE_VALIDATE_OPTIONS_H
#define PLENVASK_VALIDATE_VALIDATE_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/block_host.h"

namespace plenvask::validate {

struct ValidateOptions {
  std::string block;  // the library to check
  bool json = false;
  bool list = false;
  std::vector<std::string> checks;  // empty: every check
  std::vector<std::vector<double>>
      parameterSets;  // from --param or --params-set; one empty set without either
  kit::Dims dims = kit::Dims::matrix(4, 3);
  bool frames = false, complex = false;
  int32_t dataType = DTYPE_DOUBLE;
  uint64_t seed = 1;
  std::optional<std::string> input;  // a signal file instead of random steps
  size_t steps = 32;
  int orders = 8;
  std::string compareBlock;  // another build of the block to compare with; empty: none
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

// The parameter sets of a file: one set per line, values separated by commas
// and/or spaces, blank lines and '#' comments skipped. Throws sim::UsageError
// or sim::InputError naming the file and line.
std::vector<std::vector<double>> readParameterSets(const std::string& path);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_VALIDATE_OPTIONS_H
