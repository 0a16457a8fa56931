// The command line of plenvask-sim.
#ifndef PLENVASK_CLI_OPTIONS_H
#define PLENVASK_CLI_OPTIONS_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/format_options.h"
#include "kit/block_host.h"

namespace plenvask::cli {

struct Options {
  std::string block;  // empty: the melquarvent library beside the program
  double fcn = 0.0, running = 0.0, resetPort = 0.0;
  // The three dialog parameters' values as given, to name one the block refuses.
  std::array<std::string, 3> paramTexts = {"0", "0", "0"};
  std::optional<std::vector<double>> params;  // --param's, in order, in place of the three above
  std::optional<std::string> input;           // "-": standard input
  std::optional<kit::Dims> dims;              // open: 1-D with the first data line's width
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
  // --version: the --block given with it (empty: the default), whose file
  // the version goes on to name when it loads.
  std::optional<std::string> versionBlock;
};

// The dialog parameters' options, in the order of the block's parameters.
inline constexpr std::array<const char*, 3> PARAM_OPTIONS = {"--fcn", "--running", "--reset-port"};

// "plenvask-sim: usage error: TEXT" and the hint to the help, each on a line.
std::string usageErrorText(const std::string& text);

CommandLine parseCommandLine(int argc, const char* const* argv);

// The block's dialog parameters in order: those of --param, else fcn,
// running and resetPort.
std::vector<double> dialogParams(const Options& options);
// The block's dialog parameter at index (0-based), 0 when not given.
double dialogParam(const Options& options, size_t index);

// "N" (1-D of width N) or "R,C" (R x C); sizes of at least 1.
std::optional<kit::Dims> parseDims(const std::string& text);

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_OPTIONS_H
