// A program's help, laid out as the usual command-line tools lay theirs, its
// short usage and the hint that ends every usage error; the man pages are
// made from the same help.
#ifndef PLENVASK_SIM_OPTIONS_HELP_TEXT_H
#define PLENVASK_SIM_OPTIONS_HELP_TEXT_H

#include <string>
#include <vector>

#include "sim/options/option_row.h"

namespace plenvask::sim {

// What a program says of itself besides its options.
struct ProgramText {
  std::string name;                 // "plenvask-sim"
  std::vector<std::string> usages;  // what follows the name on each usage line
  std::string about;                // one paragraph, words only: the help wraps it
  std::vector<std::string> groups;  // the option headings, in the order shown
  std::string epilogue;             // values, examples, exit statuses: laid out already
  std::string opening{};            // after the paragraph, before the options: laid out already
};

// The help's width: every line ends before column 80.
inline constexpr size_t HELP_WIDTH = 79;

// Usage, about, the opening, the options by group (any other group after
// the listed ones), and the epilogue, within HELP_WIDTH columns.
std::string helpText(const ProgramText& program, const std::vector<OptionRow>& rows);

// "Try 'NAME --help' for more information.", with its newline.
std::string helpHint(const std::string& name);
// "NAME: usage error: TEXT" and the hint, each on a line.
std::string usageErrorText(const std::string& name, const std::string& text);
// The usage lines and the hint: what a run without arguments prints.
std::string shortUsage(const ProgramText& program);

// Words wrapped to lines of at most HELP_WIDTH columns, each line but the
// first indented by indent spaces.
std::string wrappedText(const std::string& text, size_t indent = 0);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OPTIONS_HELP_TEXT_H
