// The command line of plenvask-sim: options read with the option library,
// then checked and turned into Options.
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <limits>
#include <sstream>
#include <vector>

#include "cli/argument_scan.h"
#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "cli/version.h"
#include "sim/number_text.h"
#include "sim/quoted_value.h"
#include "sim/sample_time.h"
#include "sim/sim_errors.h"

namespace plenvask::cli {

namespace {

// Turns argv into a CommandLine: options to run with, or text and an exit status. parseCommandLine
// registers the options with CLI11, derives from them the shapes that the argument scan and the
// help use, scans, and only then lets CLI11 fill a RawOptions with texts. checkOptions converts
// those texts and refuses combinations; its UsageError becomes a message with status EXIT_USAGE.
// An option added in addOptions thus reaches the scan and the help by itself, but its conversion
// and its place in the refusal lists must be written in checkOptions.
std::optional<int64_t> parseCount(std::string_view text, int64_t low, int64_t high) {
  int64_t value = 0;
  const char* last = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), last, value);
  // from_chars takes no leading space or plus sign and reports overflow through ec. It stops
  // quietly at the first character it cannot use, so comparing ptr with the end is what refuses
  // "3x".
  if (text.empty() || result.ec != std::errc{} || result.ptr != last) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

double numberOption(const std::string& name, const std::string& text) {
  const std::optional<double> value = sim::parseDouble(text);
  if (!value)
    throw sim::UsageError(name + ": expected a number (a decimal, nan, inf or -inf), found " +
                          sim::quotedValue(text));
  return *value;
}

int32_t dataTypeOption(const std::string& name, const std::string& text) {
  const std::optional<int32_t> dtype = sim::dataTypeFromName(text);
  if (!dtype)
    throw sim::UsageError(name +
                          ": expected double, single, int8, uint8, int16, uint16, int32, uint32 "
                          "or boolean, found " +
                          sim::quotedValue(text));
  return *dtype;
}

// The raw texts of the options, before they are checked.
struct RawOptions {
  // The defaults of the numbers and data types must be valid texts, since checkOptions converts
  // them even when the option was not given. The fields without a default are read only when their
  // option was given, apart from block, where empty stands for the default library.
  std::string block, fcn = "0", running = "0", resetPort = "0", input, dims, reset,
                     resetType = "double", dataType = "double", sampleTime = "1", offset = "0",
                     steps, output, codegen;
  bool frames = false, complex = false, single = false, describe = false, direct = false;
  std::vector<std::string> params;
  FormatRaw formats;
};

// CLI11 keeps references to raw's fields and writes them during the parse, so raw must still exist
// then. Values are bound as plain strings, which leaves number checks and their messages to
// checkOptions.
void addOptions(CLI::App& app, RawOptions& raw) {
  app.option_defaults()->group(GROUP_BLOCK);
  app.add_option("--block", raw.block,
                 "the plug-in library to load (default: melquarvent.so of this program)")
      ->type_name("PATH");
  app.add_option("--fcn", raw.fcn, "0 variance, 1 standard deviation (default 0)")->type_name("V");
  app.add_option("--running", raw.running, "0 non-running, 1 running (default 0)")->type_name("V");
  app.add_option("--reset-port", raw.resetPort,
                 "1 gives the block a reset input in running mode (default 0)")
      ->type_name("V");
  // A vector option would otherwise go on taking the arguments after its first value;
  // allow_extra_args(false) limits each --param to one value, and repeats add to the vector in
  // order.
  app.add_option("--param", raw.params,
                 "a dialog parameter, in order (repeatable), instead of --fcn, --running and "
                 "--reset-port")
      ->type_name("V")
      ->allow_extra_args(false);
  app.option_defaults()->group(GROUP_SIGNAL);
  app.add_option("--input", raw.input, "the data input, one step per line")->type_name("FILE");
  app.add_option("--dims", raw.dims,
                 "the data input's shape: 1-D of width N, or R rows by C columns (default: "
                 "1-D, the first line's width)")
      ->type_name("N|R,C");
  app.add_flag("--frames", raw.frames, "the data input is frame-based");
  app.add_flag("--complex", raw.complex, "the data input is complex");
  app.add_flag("--single", raw.single, "the data ports are single precision");
  app.add_option("--data-type", raw.dataType,
                 "the data input's data type (default double); the block may refuse it")
      ->type_name("T");
  app.add_option("--reset", raw.reset, "the reset input, one value per line and step")
      ->type_name("FILE");
  app.add_option("--reset-type", raw.resetType, "the reset input's data type (default double)")
      ->type_name("T");
  app.add_option("--sample-time", raw.sampleTime, "the inputs' sample time (default 1)")
      ->type_name("TIME");
  app.add_option("--offset", raw.offset, "the inputs' offset time (default 0)")->type_name("TIME");
  app.add_option("--steps", raw.steps, "run at most N steps (default: every input line)")
      ->type_name("N");
  app.option_defaults()->group(GROUP_OUTPUT);
  app.add_option("--output", raw.output, "where the step lines go (default: standard output)")
      ->type_name("FILE");
  app.option_defaults()->group(GROUP_INSPECTION);
  app.add_flag("--describe", raw.describe,
               "declare, propagate and size the work, print the block as JSON, and stop");
  app.add_option("--codegen", raw.codegen,
                 "write the block's code-generation record after propagation; without --input, "
                 "stop there")
      ->type_name("FILE");
  app.add_flag("--direct", raw.direct,
               "make a direct call without a host record and print its sizes vector");
  addFormatOptions(app, raw.formats);
  // addFormatOptions has changed the default group to Output, so it is set again before the help
  // and version flags are added.
  app.option_defaults()->group(GROUP_INSPECTION);
  app.set_help_flag("-h,--help", "show this help and exit");
  app.set_version_flag("-V,--version", VERSION,
                       "show the version and the plug-in's file, and exit");
}

// The options as the argument scan and the help see them.
std::vector<OptionShape> shapesOf(const CLI::App& app) {
  std::vector<OptionShape> shapes;
  for (const CLI::Option* option : app.get_options()) {
    OptionShape shape;
    // Relies on each option having a long name: front() on an empty list is undefined.
    shape.name = "--" + option->get_lnames().front();
    if (!option->get_snames().empty()) shape.shortName = "-" + option->get_snames().front();
    // CLI11 expects zero values for a flag and at least one for the other options here.
    shape.takesValue = option->get_expected_min() > 0;
    shape.repeatable = option->get_expected_max() > 1;
    shape.valueName = option->get_type_name();
    shape.description = option->get_description();
    shape.group = option->get_group();
    shapes.push_back(shape);
  }
  return shapes;
}

// Options that the given mode does not take, by their names.
void refuseWith(const CLI::App& app, const char* mode, const std::vector<const char*>& names) {
  // The first given name in the list's order is the one reported. Each name must be registered, as
  // count throws for an unknown one.
  for (const char* name : names)
    if (app.count(name) > 0) throw sim::UsageError(std::string(mode) + " does not take " + name);
}

// Values are converted first and combinations checked after, so "--direct --steps x" is reported
// for the malformed count, not for the combination.
Options checkOptions(const CLI::App& app, const RawOptions& raw) {
  Options options;
  options.block = raw.block;
  options.paramTexts = {raw.fcn, raw.running, raw.resetPort};
  options.fcn = numberOption("--fcn", raw.fcn);
  options.running = numberOption("--running", raw.running);
  options.resetPort = numberOption("--reset-port", raw.resetPort);
  if (app.count("--param") > 0) {
    refuseWith(app, "--param", {"--fcn", "--running", "--reset-port"});
    // Engages the optional before any value is added; dialogParams goes by that to choose these
    // values over the three named options.
    options.params.emplace();
    for (const std::string& text : raw.params)
      options.params->push_back(numberOption("--param", text));
  }
  options.sampleTime = numberOption("--sample-time", raw.sampleTime);
  options.offsetTime = numberOption("--offset", raw.offset);
  sim::checkSampleTime(options.sampleTime, raw.sampleTime, options.offsetTime, raw.offset);
  options.frames = raw.frames;
  options.complex = raw.complex;
  options.describe = raw.describe;
  options.direct = raw.direct;
  options.formats = checkFormatOptions(app, raw.formats);
  // The count, not an empty text, decides whether an option was given; otherwise the field stays
  // unset.
  if (app.count("--input") > 0) options.input = raw.input;
  if (app.count("--reset") > 0) options.reset = raw.reset;
  if (app.count("--output") > 0) options.output = raw.output;
  if (app.count("--codegen") > 0) options.codegen = raw.codegen;
  if (app.count("--dims") > 0) {
    options.dims = parseDims(raw.dims);
    if (!options.dims)
      throw sim::UsageError("--dims: expected N or R,C with sizes of at least 1, found " +
                            sim::quotedValue(raw.dims));
  }
  options.resetType = dataTypeOption("--reset-type", raw.resetType);
  options.dataType = dataTypeOption("--data-type", raw.dataType);
  if (raw.single) {
    // Only a --data-type that was really given can disagree, as the default is double. "--single
    // --data-type single" passes, "--single --data-type int8" does not.
    if (app.count("--data-type") > 0 && options.dataType != DTYPE_SINGLE)
      throw sim::UsageError("--single and --data-type " + raw.dataType + " disagree");
    options.dataType = DTYPE_SINGLE;
  }
  // Must follow the --single step, which may still change the data type.
  if (options.complex && options.dataType != DTYPE_DOUBLE && options.dataType != DTYPE_SINGLE)
    throw sim::UsageError("--complex needs a double or single data input");
  if (app.count("--steps") > 0) {
    // The upper limit is that of long, not int64_t, so the cast below loses nothing where long has
    // 32 bits. Zero steps are accepted.
    const std::optional<int64_t> steps = parseCount(raw.steps, 0, std::numeric_limits<long>::max());
    if (!steps)
      throw sim::UsageError("--steps: expected a whole number of at least 0, found " +
                            sim::quotedValue(raw.steps));
    options.steps = static_cast<long>(*steps);
  }

  // Returns before the checks below, which would otherwise demand an input or dimensions that a
  // direct call does not take. The block and its dialog parameters remain allowed.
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
  // Reached without an input only for --describe or --codegen, where there is no first data line
  // to take the width from.
  if (!options.input && !options.dims) throw sim::UsageError("--dims is required without --input");
  // An unset optional compares unequal to "-", so both options must be given as "-" to be refused.
  if (options.input == "-" && options.reset == "-")
    throw sim::UsageError("--input and --reset cannot both read standard input");
  // Sharing a name is refused except for "-", with which both may go to standard output.
  if (options.output && options.codegen && *options.output != "-" &&
      *options.output == *options.codegen)
    throw sim::UsageError("--output and --codegen cannot write the same file");
  return options;
}

}  // namespace

// Splits at the first comma only. "2,3,4" leaves "3,4" as the column count, which parseCount
// refuses for its trailing text, so more than two sizes give nullopt.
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
  // The element count must fit int32_t too, not just each size: 65536,32768 makes 2147483648, one
  // above the limit. The product cannot overflow, as both factors are below 2^31 and the
  // multiplication is done in 64 bits.
  if (!rows || !cols || *rows * *cols > LIMIT) return std::nullopt;
  return kit::Dims::matrix(static_cast<int32_t>(*rows), static_cast<int32_t>(*cols));
}

// The --param list is returned as given, so it can be shorter or longer than three.
std::vector<double> dialogParams(const Options& options) {
  if (options.params) return *options.params;
  return {options.fcn, options.running, options.resetPort};
}

// With "--param 1" alone, index 0 gives 1 and index 1 gives 0.
double dialogParam(const Options& options, size_t index) {
  const std::vector<double> params = dialogParams(options);
  return index < params.size() ? params[index] : 0.0;
}

std::string usageErrorText(const std::string& text) {
  return "plenvask-sim: usage error: " + text + "\n" + HINT;
}

namespace {

// Leaves options unset, which tells the caller to print err and exit with the status instead of
// running.
CommandLine usageError(std::string err) {
  CommandLine commandLine;
  commandLine.exitStatus = EXIT_USAGE;
  commandLine.err = std::move(err);
  return commandLine;
}

// The value of the option `name` among scanned arguments, or empty.
std::string scannedValue(const std::vector<std::string>& arguments, const std::string& name) {
  // Expects arguments in the form "--name=value" and returns the first match. Having "=" in the
  // prefix keeps "--reset" from matching "--reset-port=1". An option given with an empty value
  // cannot be told from one not given.
  for (const std::string& argument : arguments)
    if (argument.rfind(name + "=", 0) == 0) return argument.substr(name.size() + 1);
  return "";
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CLI::App app("", "plenvask-sim");
  RawOptions raw;
  addOptions(app, raw);
  const std::vector<OptionShape> shapes = shapesOf(app);
  // Also guards the range below: argv + 1 is past argv + argc when argc is 0.
  if (argc < 2) return usageError(shortUsage());
  const ScannedArguments scanned = scanArguments({argv + 1, argv + argc}, shapes);
  CommandLine commandLine;
  // Help is tested before version, and both before the scan's error, so a request for either is
  // answered with status 0 even if the scan also reports an error.
  if (scanned.help) {
    commandLine.out = helpText(shapes);
    return commandLine;
  }
  if (scanned.version) {
    commandLine.out = std::string("plenvask-sim ") + VERSION + "\n";
    // Set even without --block: an engaged but empty text asks for the default library's file,
    // while an unset one means that no version was requested.
    commandLine.versionBlock = scannedValue(scanned.arguments, "--block");
    return commandLine;
  }
  if (scanned.error) return usageError(usageErrorText(*scanned.error));
  // Every argument is now a known option, given once, in the form the option
  // library reads without ambiguity.
  std::vector<const char*> arguments = {argv[0]};
  // Only pointers are stored, so scanned must stay alive and unchanged until the parse is over.
  // argv[0] fills the program name's place, which the parse does not read as an option.
  for (const std::string& argument : scanned.arguments) arguments.push_back(argument.c_str());
  try {
    app.parse(static_cast<int>(arguments.size()), arguments.data());
    // Reads raw and the app's counts, both of which are filled only by the parse just before.
    commandLine.options = checkOptions(app, raw);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports its own help and version requests as ParseError too, but both were answered
    // above, before the parse.
    return usageError(usageErrorText(sim::escapedText(error.what())));
  } catch (const sim::UsageError& error) {
    return usageError(usageErrorText(error.what()));
  }
  return commandLine;
}

}  // namespace plenvask::cli
