// plenvask-sim's help, its short usage and the hint that ends every usage
// error; the man page is made from the same help.
#ifndef PLENVASK_CLI_HELP_TEXT_H
#define PLENVASK_CLI_HELP_TEXT_H

#include <string>
#include <vector>

#include "cli/option_shape.h"

namespace plenvask::cli {

// The help's headings, in the order they are shown.
inline constexpr const char* GROUP_SIGNAL = "Signal";
inline constexpr const char* GROUP_BLOCK = "Block";
inline constexpr const char* GROUP_OUTPUT = "Output";
inline constexpr const char* GROUP_INSPECTION = "Inspection";

inline constexpr const char* HINT = "Try 'plenvask-sim --help' for more information.\n";

// Usage, options by group (any other group after the four), what V, T and
// FILE are, three examples and the exit statuses, within 80 columns.
std::string helpText(const std::vector<OptionShape>& options);

// The usage lines and the hint: what a run without arguments prints.
std::string shortUsage();

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_HELP_TEXT_H
