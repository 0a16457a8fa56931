// The first reading of a program's arguments, in the conventions of the
// usual command-line tools: long options as --name VALUE or --name=VALUE,
// short ones as -h, every mistake named in the program's own words.
#ifndef PLENVASK_SIM_OPTIONS_ARGUMENT_SCAN_H
#define PLENVASK_SIM_OPTIONS_ARGUMENT_SCAN_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/options/option_row.h"

namespace plenvask::sim {

// One option as given: its row and its value ("" for a flag).
struct GivenOption {
  const OptionRow* row = nullptr;
  std::string value;
};

// The scan's result: the options given, in order, the arguments that are no
// option, or the first mistake's text.
struct ScannedArguments {
  std::vector<GivenOption> options;
  std::vector<std::string> positionals;
  std::optional<std::string> error;
  bool help = false;     // -h or --help came before any mistake
  bool version = false;  // -V or --version came before any mistake
};

// What the scan takes besides the rows.
struct ScanRules {
  size_t positionals = 0;  // arguments that are no option, taken as they come
  std::string strayHint;  // said after an argument beyond them: "(a file is given as --input FILE)"
  // Options that no row has, each with the mistake's text the program
  // gives for it instead of "unknown option".
  std::map<std::string, std::string> refused{};
  // Options that no row has are passed over with a value (the rest after
  // "=", else the next argument): for a first reading after one option.
  bool passUnknown = false;
};

// Reads args (without the program's name) against the rows. A value is the
// rest after "=" or the next argument, whatever it looks like ("--running
// -inf" gives -inf). Each option may be given once unless it is repeatable.
// "--" ends the options: every argument after it is no option.
ScannedArguments scanArguments(const std::vector<std::string>& args,
                               const std::vector<OptionRow>& rows, const ScanRules& rules);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OPTIONS_ARGUMENT_SCAN_H
