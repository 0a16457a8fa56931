// The command line of plenvask-sim.
#ifndef PLENVASK_CLI_OPTIONS_H
#define PLENVASK_CLI_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>

#include "cli/format_options.h"
#include "kit/block_host.h"

namespace plenvask::cli {

struct Options {
  std::string block;  // empty: the melquarvent library beside the program
  double fcn = 0.0, running = 0.0, resetPort = 0.0;
  std::optional<std::string> input;  // "-": standard input
  std::optional<kit::Dims> dims;     // open: 1-D with the first data line's width
  bool frames = false, complex = false;
  int32_t dataType = DTYPE_DOUBLE;  // --data-type, or single with --single
  std::optional<std::string> reset;
  int32_t resetType = DTYPE_DOUBLE;
  double sampleTime = 1.0, offsetTime = 0.0;
  std::optional<long> steps;
  std::optional<std::string> output;
  bool describe = false;
  std::optional<std::string> codegen;
  bool direct = false;
  FormatOptions formats;
};

// What the command line asks for: options to run with, or an exit with text
// for standard output (help, version) or standard error (a usage error).
struct CommandLine {
  std::optional<Options> options;
  int exitStatus = 0;
  std::string out, err;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// "N" (1-D of width N) or "R,C" (R x C); sizes of at least 1.
std::optional<kit::Dims> parseDims(const std::string& text);

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_OPTIONS_H
