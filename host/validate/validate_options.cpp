// The command line of plenvask-validate: read with the option library, then
// checked and turned into ValidateOptions.
#include "validate/validate_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstring>
#include <fstream>

#include "sim/number_text.h"
#include "sim/signal_file.h"
#include "sim/sim_errors.h"
#include "validate/checks.h"
#include "validate/exit_status.h"

namespace plenvask::validate {

namespace {

constexpr const char* VERSION = "plenvask-validate 0.1.0";

struct RawOptions {
  std::string block, paramsSet, dims, dataType = "double", input, compareBlock;
  std::vector<std::string> checks, params;
  bool json = false, list = false, frames = false, complex = false;
  std::string seed = "1", steps = "32", orders = "8", timeout = "10";
};

void addOptions(CLI::App& app, RawOptions& raw) {
  app.set_help_flag("--help", "Show the options and exit");
  app.set_version_flag("--version", VERSION, "Show the version and exit");
  app.add_option("block", raw.block, "The plug-in library to check")->type_name("BLOCK.so");
  app.add_flag("--json", raw.json, "Print the results as a JSON document");
  app.add_option("--check", raw.checks, "Run only the check NAME (repeatable; see --list)")
      ->type_name("NAME")
      ->allow_extra_args(false);
  app.add_flag("--list", raw.list, "List the checks with a line on each and exit");
  app.add_option("--param", raw.params,
                 "A dialog parameter, in order (repeatable): a decimal, nan, inf or -inf")
      ->type_name("V")
      ->allow_extra_args(false);
  app.add_option("--params-set", raw.paramsSet,
                 "Parameter sets, one per line; every check runs for each")
      ->type_name("FILE");
  app.add_option("--dims", raw.dims, "The data input's shape: N (1-D) or R,C (default 4,3)")
      ->type_name("N|R,C");
  app.add_flag("--frames", raw.frames, "The data input is frame-based");
  app.add_flag("--complex", raw.complex, "The data input is complex");
  app.add_option("--data-type", raw.dataType,
                 "The data input's type: double (default), single, int8, uint8, int16, uint16, "
                 "int32, uint32 or boolean")
      ->type_name("T");
  app.add_option("--seed", raw.seed, "Seed of the random signal and orders (default 1)")
      ->type_name("N");
  app.add_option("--input", raw.input,
                 "A signal file, one step per line, instead of the random signal")
      ->type_name("FILE");
  app.add_option("--steps", raw.steps, "Steps of the signal (default 32; at most, with --input)")
      ->type_name("N");
  app.add_option("--orders", raw.orders, "Random propagation orders to try (default 8)")
      ->type_name("N");
  app.add_option("--compare-block", raw.compareBlock,
                 "Another build of the same block (e.g. with portable kernels only) whose "
                 "outputs must be the same bits")
      ->type_name("PATH");
  app.add_option("--timeout", raw.timeout,
                 "Seconds each check may take before it fails and its processes are killed "
                 "(default 10)")
      ->type_name("SECONDS");
}

uint64_t countOption(const char* name, const std::string& text, uint64_t low, uint64_t high) {
  uint64_t value = 0;
  const char* last = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), last, value);
  if (text.empty() || result.ec != std::errc{} || result.ptr != last || value < low || value > high)
    throw sim::UsageError(std::string(name) + ": expected a whole number from " +
                          std::to_string(low) + " to " + std::to_string(high) + ", found '" + text +
                          "'");
  return value;
}

std::vector<double> numbers(const std::vector<std::string_view>& texts, const std::string& where) {
  std::vector<double> values;
  for (std::string_view text : texts) {
    const std::optional<double> value = sim::parseDouble(text);
    if (!value)
      throw sim::UsageError(where + "expected a number (a decimal, nan, inf or -inf), found '" +
                            std::string(text) + "'");
    values.push_back(*value);
  }
  return values;
}

std::optional<kit::Dims> parseShape(const std::string& text) {
  const size_t comma = text.find(',');
  constexpr uint64_t LIMIT = 1u << 24;
  auto size = [&](std::string_view part) -> std::optional<int32_t> {
    uint64_t value = 0;
    const std::from_chars_result result =
        std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || result.ec != std::errc{} || result.ptr != part.data() + part.size() ||
        value < 1 || value > LIMIT)
      return std::nullopt;
    return static_cast<int32_t>(value);
  };
  if (comma == std::string::npos) {
    const std::optional<int32_t> width = size(text);
    if (!width) return std::nullopt;
    return kit::Dims::vector(*width);
  }
  const std::optional<int32_t> rows = size(std::string_view(text).substr(0, comma));
  const std::optional<int32_t> cols = size(std::string_view(text).substr(comma + 1));
  if (!rows || !cols || static_cast<uint64_t>(*rows) * static_cast<uint64_t>(*cols) > LIMIT)
    return std::nullopt;
  return kit::Dims::matrix(*rows, *cols);
}

ValidateOptions checkOptions(const CLI::App& app, const RawOptions& raw) {
  ValidateOptions options;
  options.list = raw.list;
  options.json = raw.json;
  if (options.list) return options;
  if (raw.block.empty())
    throw sim::UsageError("the block to check is required: plenvask-validate BLOCK.so");
  options.block = raw.block;
  for (const std::string& name : raw.checks)
    if (findCheck(name) == nullptr)
      throw sim::UsageError("--check: no check is named '" + name + "' (see --list)");
  options.checks = raw.checks;
  if (app.count("--param") > 0 && app.count("--params-set") > 0)
    throw sim::UsageError("--param and --params-set cannot be used together");
  std::vector<std::string_view> params(raw.params.begin(), raw.params.end());
  options.parameterSets = {numbers(params, "--param: ")};
  if (app.count("--params-set") > 0) options.parameterSets = readParameterSets(raw.paramsSet);
  if (app.count("--dims") > 0) {
    const std::optional<kit::Dims> dims = parseShape(raw.dims);
    if (!dims)
      throw sim::UsageError("--dims: expected N or R,C with sizes of at least 1, found '" +
                            raw.dims + "'");
    options.dims = *dims;
  }
  options.frames = raw.frames;
  options.complex = raw.complex;
  const std::optional<int32_t> dtype = sim::dataTypeFromName(raw.dataType);
  if (!dtype) throw sim::UsageError("--data-type: unknown data type '" + raw.dataType + "'");
  options.dataType = *dtype;
  if (options.complex && *dtype != DTYPE_DOUBLE && *dtype != DTYPE_SINGLE)
    throw sim::UsageError("--complex needs a double or single data input");
  options.seed = countOption("--seed", raw.seed, 0, UINT64_MAX);
  options.steps = countOption("--steps", raw.steps, 1, 1u << 20);
  options.orders = static_cast<int>(countOption("--orders", raw.orders, 0, 10000));
  options.timeoutSeconds = static_cast<unsigned>(countOption("--timeout", raw.timeout, 1, 86400));
  if (app.count("--input") > 0) options.input = raw.input;
  options.compareBlock = raw.compareBlock;
  return options;
}

}  // namespace

std::vector<std::vector<double>> readParameterSets(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw sim::InputError("cannot read '" + path + "': " + std::strerror(errno));
  sim::LineSource source(in, path);
  std::vector<std::vector<double>> sets;
  std::string line;
  while (source.next(line))
    sets.push_back(numbers(sim::splitValues(line, source), source.where("")));
  if (sets.empty()) throw sim::InputError(path + ": no parameter set in the file");
  return sets;
}

ValidateCommandLine parseValidateCommandLine(int argc, const char* const* argv) {
  ValidateCommandLine commandLine;
  CLI::App app(
      "Loads a Plenvask plug-in block the way a host does, drives it through every order and "
      "refusal a host may use, and says which promise it breaks.",
      "plenvask-validate");
  std::string checks;
  for (const Check& check : allChecks())
    checks += (checks.empty() ? "" : ", ") + std::string(check.name);
  app.footer("Checks (--list describes each): " + checks +
             ".\n\nEach check prints PASS, FAIL with the reason or SKIP with why, then a "
             "summary. Each check runs in a process group of its own, which is killed when it "
             "overruns --timeout; what the block writes to standard output or error is counted "
             "in the check's line. Exit status: 0 when no check failed, 1 when one did, 2 for a "
             "usage error.");
  RawOptions raw;
  addOptions(app, raw);
  try {
    app.parse(argc, argv);
    commandLine.options = checkOptions(app, raw);
  } catch (const CLI::CallForHelp&) {
    commandLine.out = app.help();
  } catch (const CLI::CallForVersion&) {
    commandLine.out = std::string(VERSION) + "\n";
  } catch (const CLI::ParseError& error) {
    commandLine.exitStatus = EXIT_USAGE;
    commandLine.err = std::string("plenvask-validate: usage error: ") + error.what() + "\n";
  } catch (const sim::UsageError& error) {
    commandLine.exitStatus = EXIT_USAGE;
    commandLine.err = std::string("plenvask-validate: usage error: ") + error.what() + "\n";
  } catch (const sim::InputError& error) {
    commandLine.exitStatus = EXIT_USAGE;
    commandLine.err = std::string("plenvask-validate: ") + error.what() + "\n";
  }
  return commandLine;
}

}  // namespace plenvask::validate
