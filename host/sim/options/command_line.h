// A program's command line read against its table of rows: help and version
// answered, every value read by its row, every mistake a usage error in the
// program's own words.
#ifndef PLENVASK_SIM_OPTIONS_COMMAND_LINE_H
#define PLENVASK_SIM_OPTIONS_COMMAND_LINE_H

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/options/argument_scan.h"
#include "sim/options/help_text.h"
#include "sim/options/option_row.h"

namespace plenvask::sim {

// The rows every program has: -h, --help and -V, --version, under group.
OptionRow helpRow(const std::string& group);
OptionRow versionRow(const std::string& group,
                     const std::string& help = "show the version and exit");

// What reading a command line asks the program to do.
struct ReadCommandLine {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  std::string text;                           // the help, or the usage error with its hint
  std::set<std::string> given;                // the names of the options given
  std::map<std::string, std::string> values;  // each option's last value as given
  std::vector<std::string> positionals;       // the arguments that are no option
  int status() const { return action == Action::UsageError ? 2 : 0; }
};

struct CommandLineRules {
  ScanRules scan;
  bool argumentsRequired = false;  // without arguments: the usage lines and the hint, status 2
  // Checks what the rows read together; throws UsageError.
  std::function<void(const std::set<std::string>& given,
                     const std::vector<std::string>& positionals)>
      check;
};

// Reads args (without the program's name). The rows' reads run in the
// order of the rows, each value of a repeatable row in its order.
ReadCommandLine readCommandLine(const ProgramText& program, const std::vector<OptionRow>& rows,
                                const CommandLineRules& rules,
                                const std::vector<std::string>& args);

// "NAME VERSION", with its newline.
std::string versionText(const std::string& name);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OPTIONS_COMMAND_LINE_H
