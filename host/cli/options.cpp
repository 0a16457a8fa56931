// The command line of plenvask-sim: options read with the option library,
// then checked and turned into Options.
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <limits>
#include <sstream>
#include <vector>

#include "cli/exit_status.h"
#include "sim/number_text.h"
#include "sim/sim_errors.h"

namespace plenvask::cli {

namespace {

constexpr const char* VERSION = "plenvask-sim 0.1.0";

std::optional<int64_t> parseCount(std::string_view text, int64_t low, int64_t high) {
  int64_t value = 0;
  const char* last = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), last, value);
  if (text.empty() || result.ec != std::errc{} || result.ptr != last) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

double numberOption(const std::string& name, const std::string& text) {
  const std::optional<double> value = sim::parseDouble(text);
  if (!value)
    throw sim::UsageError(name + ": expected a number (a decimal, nan, inf or -inf), found '" +
                          text + "'");
  return *value;
}

int32_t dataTypeOption(const std::string& name, const std::string& text) {
  const std::optional<int32_t> dtype = sim::dataTypeFromName(text);
  if (!dtype)
    throw sim::UsageError(name +
                          ": expected double, single, int8, uint8, int16, uint16, int32, uint32 "
                          "or boolean, found '" +
                          text + "'");
  return *dtype;
}

// The raw texts of the options, before they are checked.
struct RawOptions {
  std::string block, fcn = "0", running = "0", resetPort = "0", input, dims, reset,
                     resetType = "double", dataType = "double", sampleTime = "1", offset = "0",
                     steps, output, codegen;
  bool frames = false, complex = false, single = false, describe = false, direct = false;
  FormatRaw formats;
};

void addOptions(CLI::App& app, RawOptions& raw) {
  app.set_help_flag("--help", "Show the options and exit");
  app.set_version_flag("--version", VERSION, "Show the version and exit");
  app.add_option("--block", raw.block,
                 "The plug-in library to load (default: melquarvent.so beside this program)")
      ->type_name("PATH");
  app.add_option("--fcn", raw.fcn,
                 "Dialog parameter Fcn: 0 variance, 1 standard deviation (default 0)")
      ->type_name("V");
  app.add_option("--running", raw.running, "Dialog parameter: 0 non-running, 1 running (default 0)")
      ->type_name("V");
  app.add_option("--reset-port", raw.resetPort,
                 "Dialog parameter: 1 gives a reset input in running mode (default 0)")
      ->type_name("V");
  app.add_option("--input", raw.input, "The data input, one step per line ('-': standard input)")
      ->type_name("FILE");
  app.add_option("--dims", raw.dims,
                 "The data input's shape: N (1-D) or R,C (default: 1-D, the first line's width)")
      ->type_name("N|R,C");
  app.add_flag("--frames", raw.frames, "The data input is frame-based");
  app.add_flag("--complex", raw.complex, "The data input is complex");
  app.add_flag("--single", raw.single, "The data ports are single precision");
  app.add_option("--data-type", raw.dataType,
                 "The data input's data type, as --reset-type (default double); the block may "
                 "refuse it")
      ->type_name("T");
  app.add_option("--reset", raw.reset,
                 "The reset input, one value per line and step ('-': standard input)")
      ->type_name("FILE");
  app.add_option("--reset-type", raw.resetType,
                 "The reset input's data type: double (default), single, int8, uint8, int16, "
                 "uint16, int32, uint32 or boolean")
      ->type_name("T");
  app.add_option("--sample-time", raw.sampleTime, "The inputs' sample time (default 1)")
      ->type_name("T");
  app.add_option("--offset", raw.offset, "The inputs' offset time (default 0)")->type_name("O");
  app.add_option("--steps", raw.steps, "Run at most N steps (default: every line of the input)")
      ->type_name("N");
  app.add_option("--output", raw.output,
                 "Where the output goes, one line per step (default: standard output)")
      ->type_name("FILE");
  app.add_flag("--describe", raw.describe,
               "Declare, propagate and size the work, print the block as JSON and stop");
  app.add_option("--codegen", raw.codegen,
                 "Write the code-generation record after propagation ('-': standard output)")
      ->type_name("FILE");
  app.add_flag("--direct", raw.direct,
               "Make a direct call without a host record and print its sizes vector");
  addFormatOptions(app, raw.formats);
}

// Options that the given mode does not take, by their names.
void refuseWith(const CLI::App& app, const char* mode, const std::vector<const char*>& names) {
  for (const char* name : names)
    if (app.count(name) > 0) throw sim::UsageError(std::string(mode) + " does not take " + name);
}

Options checkOptions(const CLI::App& app, const RawOptions& raw) {
  Options options;
  options.block = raw.block;
  options.fcn = numberOption("--fcn", raw.fcn);
  options.running = numberOption("--running", raw.running);
  options.resetPort = numberOption("--reset-port", raw.resetPort);
  options.sampleTime = numberOption("--sample-time", raw.sampleTime);
  options.offsetTime = numberOption("--offset", raw.offset);
  options.frames = raw.frames;
  options.complex = raw.complex;
  options.describe = raw.describe;
  options.direct = raw.direct;
  options.formats = checkFormatOptions(app, raw.formats);
  if (app.count("--input") > 0) options.input = raw.input;
  if (app.count("--reset") > 0) options.reset = raw.reset;
  if (app.count("--output") > 0) options.output = raw.output;
  if (app.count("--codegen") > 0) options.codegen = raw.codegen;
  if (app.count("--dims") > 0) {
    options.dims = parseDims(raw.dims);
    if (!options.dims)
      throw sim::UsageError("--dims: expected N or R,C with sizes of at least 1, found '" +
                            raw.dims + "'");
  }
  options.resetType = dataTypeOption("--reset-type", raw.resetType);
  options.dataType = dataTypeOption("--data-type", raw.dataType);
  if (raw.single) {
    if (app.count("--data-type") > 0 && options.dataType != DTYPE_SINGLE)
      throw sim::UsageError("--single and --data-type " + raw.dataType + " disagree");
    options.dataType = DTYPE_SINGLE;
  }
  if (options.complex && options.dataType != DTYPE_DOUBLE && options.dataType != DTYPE_SINGLE)
    throw sim::UsageError("--complex needs a double or single data input");
  if (app.count("--steps") > 0) {
    const std::optional<int64_t> steps = parseCount(raw.steps, 0, std::numeric_limits<long>::max());
    if (!steps)
      throw sim::UsageError("--steps: expected a whole number of at least 0, found '" + raw.steps +
                            "'");
    options.steps = static_cast<long>(*steps);
  }

  if (options.direct) {
    refuseWith(app, "--direct",
               {"--input", "--dims", "--frames", "--complex", "--single", "--data-type", "--reset",
                "--reset-type", "--sample-time", "--offset", "--steps", "--output", "--describe",
                "--codegen"});
    refuseWith(app, "--direct", FORMAT_OPTION_NAMES);
    return options;
  }
  if (options.describe)
    refuseWith(app, "--describe", {"--reset", "--steps", "--output", "--codegen"});
  if (!options.input && !options.describe && !options.codegen)
    throw sim::UsageError("--input FILE is required (or --describe, --codegen or --direct)");
  if (!options.input && !options.dims) throw sim::UsageError("--dims is required without --input");
  if (options.input == "-" && options.reset == "-")
    throw sim::UsageError("--input and --reset cannot both read standard input");
  if (options.output && options.codegen && *options.output != "-" &&
      *options.output == *options.codegen)
    throw sim::UsageError("--output and --codegen cannot write the same file");
  return options;
}

}  // namespace

std::optional<kit::Dims> parseDims(const std::string& text) {
  const size_t comma = text.find(',');
  constexpr int64_t LIMIT = std::numeric_limits<int32_t>::max();
  if (comma == std::string::npos) {
    const std::optional<int64_t> width = parseCount(text, 1, LIMIT);
    if (!width) return std::nullopt;
    return kit::Dims::vector(static_cast<int32_t>(*width));
  }
  const std::optional<int64_t> rows = parseCount(std::string_view(text).substr(0, comma), 1, LIMIT);
  const std::optional<int64_t> cols =
      parseCount(std::string_view(text).substr(comma + 1), 1, LIMIT);
  if (!rows || !cols || *rows * *cols > LIMIT) return std::nullopt;
  return kit::Dims::matrix(static_cast<int32_t>(*rows), static_cast<int32_t>(*cols));
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  CLI::App app("Runs one simulation of a Plenvask plug-in block fed from a signal file.",
               "plenvask-sim");
  RawOptions raw;
  addOptions(app, raw);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    commandLine.out = app.help();
    return commandLine;
  } catch (const CLI::CallForVersion&) {
    commandLine.out = std::string(VERSION) + "\n";
    return commandLine;
  } catch (const CLI::ParseError& error) {
    commandLine.exitStatus = EXIT_USAGE;
    commandLine.err = std::string("plenvask-sim: usage error: ") + error.what() + "\n";
    return commandLine;
  }
  try {
    commandLine.options = checkOptions(app, raw);
  } catch (const sim::UsageError& error) {
    commandLine.exitStatus = EXIT_USAGE;
    commandLine.err = std::string("plenvask-sim: usage error: ") + error.what() + "\n";
  }
  return commandLine;
}

}  // namespace plenvask::cli
