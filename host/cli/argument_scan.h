// The first reading of plenvask-sim's arguments, in the conventions of the
// usual command-line tools: long options as --name VALUE or --name=VALUE,
// -h and -V, every mistake named in the program's own words.
#ifndef PLENVASK_CLI_ARGUMENT_SCAN_H
#define PLENVASK_CLI_ARGUMENT_SCAN_H

#include <optional>
#include <string>
#include <vector>

#include "cli/option_shape.h"

namespace plenvask::cli {

// The scan's result: the arguments rewritten as --name or --name=VALUE (the
// short names replaced by the long ones), or the first mistake's text.
struct ScannedArguments {
  std::vector<std::string> arguments;
  std::optional<std::string> error;
  bool help = false;     // -h or --help came before any mistake
  bool version = false;  // -V or --version came before any mistake
};

// Reads args (without the program's name) against the known options. A
// value is the rest after "=" or the next argument, whatever it looks like
// ("--running -inf" gives -inf). Each option may be given once.
ScannedArguments scanArguments(const std::vector<std::string>& args,
                               const std::vector<OptionShape>& shapes);

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_ARGUMENT_SCAN_H
