// The command line of plenvask-sim: the shared rows of a simulation from
// files, and the program's own (its output, its inspection modes).
#ifndef PLENVASK_CLI_PROGRAM_OPTIONS_H
#define PLENVASK_CLI_PROGRAM_OPTIONS_H

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/options/option_row.h"
#include "sim/options/run_options.h"

namespace plenvask::cli {

inline constexpr const char* PROGRAM = "plenvask-sim";
inline constexpr const char* GROUP_INSPECTION = "Inspection";
inline constexpr const char* GROUP_STATE = "State";

struct Options {
  sim::RunOptions run;
  std::optional<std::string> output;
  std::optional<std::string> outputFormat;  // open: by the output's name
  bool last = false;
  bool warningsAsErrors = false;  // a run that warned ends with a status of its own
  std::optional<bool> progress;   // --progress / --no-progress; open: on a terminal
  bool describe = false;
  std::optional<std::string> codegen;
  bool direct = false;
  std::optional<std::string> saveState;  // --save-state: written after the last step
  std::optional<std::string> resume;     // --resume: the state the run continues
  std::set<std::string> given;           // the options given, by name
};

// What the command line asks for: options to run with, or an exit with text
// for standard output (help, version) or standard error (a usage error).
struct CommandLine {
  std::optional<Options> options;
  int exitStatus = 0;
  std::string out, err;
  // --version: the --block given with it (empty: the default), whose file
  // the version goes on to name when it loads.
  std::optional<std::string> versionBlock;
};

// Every row of the program, bound to options, for the block of which.
std::vector<sim::OptionRow> programRows(Options& options, const sim::SharedRows& which = {});

CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_PROGRAM_OPTIONS_H
