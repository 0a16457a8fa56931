// The command line of plenvask-validate: the shared rows that fit a check of
// any block, its own rows, its help, and the checks across them.
#include "validate/validate_options.h"

#include <charconv>
#include <limits>

#include "sim/base/errors.h"
#include "sim/base/quoted_value.h"
#include "sim/options/command_line.h"
#include "validate/checks.h"
#include "validate/exit_status.h"
#include "validate/parameter_sets.h"

namespace plenvask::validate {

namespace {

// Turns argv into the options of a validation run, or into text and an exit status when there is
// nothing to run. The option rows hold lambdas that write straight into one Reading, which must
// therefore stay alive and in place while sim::readCommandLine uses them. The rules that span
// several options sit in checkTogether, handed over as a callback. Parameter sets come last,
// because building them may read a file and needs the options already known to agree.
constexpr const char* GROUP_CHECKING = "Checking";
constexpr const char* GROUP_INFORMATION = "Information";
// 1048576 steps, the limit for --steps whether the signal is random or comes from --input.
constexpr uint64_t MAX_STEPS = uint64_t{1} << 20;

// What the rows read, before the parameter sets are.
struct Reading {
  ValidateOptions options;
  // Only the file's name is kept here; parameterSets opens it after the whole command line has
  // been accepted. Being optional, it tells an option not given from one given an empty name.
  std::optional<std::string> paramsSet;
};

std::string checkNames() {
  std::string names;
  // The separator goes before every name but the first, so two checks a and b give "a, b" with
  // nothing trailing.
  for (const Check& check : allChecks())
    names += (names.empty() ? "" : ", ") + std::string(check.name);
  return names;
}

const sim::ProgramText& programText() {
  static const sim::ProgramText text = {
      PROGRAM,
      {"[OPTION]... BLOCK.so", "--list"},
      "Loads a Plenvask plug-in block the way a host does, drives it through every order and "
      "refusal a host may use, and says which promise it breaks.",
      {sim::GROUP_BLOCK, sim::GROUP_SIGNAL, GROUP_CHECKING, GROUP_INFORMATION},
      "Values:\n"
      "  V     a dialog parameter's value: a decimal, nan, inf or -inf. A block the\n"
      "        host has a profile of also takes its named parameters (BLOCK.so --help\n"
      "        lists them), each not given at its default, and runs on its defaults\n"
      "        without any parameter option; any other block then gets none\n"
      "  T     data type: double single int8 uint8 int16 uint16 int32 uint32 boolean\n"
      "  FILE  a file's name; --input - reads standard input\n"
      "\n" +
          sim::wrappedText("Checks (--list describes each): " + checkNames() + ".") + "\n" +
          sim::wrappedText(
              "Each check prints PASS, FAIL with the reason or SKIP with why, then a summary. "
              "Each check runs in a process group of its own, which is killed when it overruns "
              "--timeout; what the block writes to standard output or error is counted in the "
              "check's line.") +
          "\n"
          "Exit status:\n"
          "  0  no check failed (skipped checks included)\n"
          "  1  a check failed\n"
          "  2  a usage error, or a block, signal or parameter file that cannot be read\n"};
  return text;
}

// Reads a decimal number and accepts it only when all of text is used and the value lies in low to
// high, both ends included. For an unsigned value from_chars takes no sign or leading space, so
// "-1" and " 5" fail. "12x" stops at the x, short of last, and a number beyond 64 bits sets
// result.ec. Each of these ends in the same UsageError.
uint64_t countOption(const std::string& name, const std::string& text, uint64_t low,
                     uint64_t high) {
  uint64_t value = 0;
  const char* last = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), last, value);
  if (text.empty() || result.ec != std::errc{} || result.ptr != last || value < low || value > high)
    throw sim::UsageError(name + ": expected a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", found " + sim::quotedValue(text));
  return value;
}

// The help of a shared row, in the validator's words.
void rephrase(std::vector<sim::OptionRow>& rows, const std::string& name, std::string help) {
  for (sim::OptionRow& row : rows)
    if (row.name == name) row.help = std::move(help);
}

std::vector<sim::OptionRow> sharedRows(ValidateOptions& o, sim::SharedRows which) {
  which.block = which.resets = which.timing = which.accuracy = false;
  which.stepsHelp = "steps of the random signal (default 32); with --input, the most steps read";
  std::vector<sim::OptionRow> rows = sim::runOptionRows(o.run, which);
  rephrase(rows, "--input",
           "a signal file instead of the random signal: a step per line, or a .npy array");
  rephrase(rows, "--dims",
           "the data input's shape: 1-D of width N, or R rows by C columns (default: 4,3; with "
           "--input, the file's)");
  for (sim::OptionRow& row : rows) {
    if (row.name != "--steps") continue;
    row.read = [shared = row.read, &o](const std::string& v) {
      o.steps = static_cast<size_t>(countOption("--steps", v, 1, MAX_STEPS));
      shared(v);
    };
  }
  return rows;
}

void addSignalRows(std::vector<sim::OptionRow>& rows, Reading& r) {
  ValidateOptions& o = r.options;
  rows.push_back({.name = "--params-set",
                  .valueName = "FILE",
                  .help = "parameter sets, one per line; every check runs for each",
                  .group = sim::GROUP_BLOCK,
                  .read = [&r](const std::string& v) { r.paramsSet = v; }});
  rows.push_back({.name = "--seed",
                  .valueName = "N",
                  .help = "seed of the random signal and of the random orders (default 1)",
                  .group = sim::GROUP_SIGNAL,
                  .read = [&o](const std::string& v) {
                    // Every 64-bit value is a valid seed, 0 included; only text that is no such
                    // number is refused.
                    o.seed = countOption("--seed", v, 0, std::numeric_limits<uint64_t>::max());
                  }});
}

void addCheckingRows(std::vector<sim::OptionRow>& rows, ValidateOptions& o) {
  rows.push_back({.name = "--check",
                  .valueName = "NAME",
                  .help = "run only the check NAME (repeatable; see --list)",
                  .group = GROUP_CHECKING,
                  .repeatable = true,
                  .read = [&o](const std::string& v) {
                    // An unknown name is refused while the options are read, since selectedChecks
                    // would silently match nothing with it.
                    if (findCheck(v) == nullptr)
                      throw sim::UsageError("--check: no check is named " + sim::quotedValue(v) +
                                            " (see --list)");
                    o.checks.push_back(v);
                  }});
  rows.push_back({.name = "--json",
                  .help = "print the results as one JSON document",
                  .group = GROUP_CHECKING,
                  .read = [&o](const std::string&) { o.json = true; }});
  rows.push_back({.name = "--orders",
                  .valueName = "N",
                  .help = "random propagation orders to try (default 8)",
                  .group = GROUP_CHECKING,
                  .read = [&o](const std::string& v) {
                    // 0 is allowed and asks for no random orders. The upper bound keeps the cast
                    // to int from losing anything.
                    o.orders = static_cast<int>(countOption("--orders", v, 0, 10000));
                  }});
  rows.push_back({.name = "--compare-block",
                  .valueName = "PATH",
                  .help = "another build of the same block (e.g. with portable kernels only) "
                          "whose outputs must be the same bits",
                  .group = GROUP_CHECKING,
                  .read = [&o](const std::string& v) { o.compareBlock = v; }});
  rows.push_back({.name = "--timeout",
                  .valueName = "SECONDS",
                  .help = "seconds each check may take before it fails and its processes are "
                          "killed (default 10)",
                  .group = GROUP_CHECKING,
                  .read = [&o](const std::string& v) {
                    // From one second to one day, which fits unsigned, so the cast keeps the
                    // value.
                    o.timeoutSeconds = static_cast<unsigned>(countOption("--timeout", v, 1, 86400));
                  }});
}

std::vector<sim::OptionRow> validateRows(Reading& r, const sim::SharedRows& which = {}) {
  ValidateOptions& o = r.options;
  std::vector<sim::OptionRow> rows = sharedRows(o, which);
  addSignalRows(rows, r);
  addCheckingRows(rows, o);
  rows.push_back({.name = "--list",
                  .help = "list the checks with a line on each and exit",
                  .group = GROUP_INFORMATION,
                  .read = [&o](const std::string&) { o.list = true; }});
  rows.push_back(sim::helpRow(GROUP_INFORMATION));
  rows.push_back(sim::versionRow(GROUP_INFORMATION));
  return rows;
}

// The parameters given by option, which --params-set replaces.
std::optional<std::string> paramOptionGiven(const sim::GivenParams& params) {
  // Returns the option's name, not its value, for use in the error message. With several named
  // parameters only the first in the container's order is reported.
  if (params.list) return "--param";
  if (!params.named.empty()) return params.named.begin()->second.first;
  return std::nullopt;
}

const std::string BLOCK_REQUIRED =
    std::string("the block to check is required: ") + PROGRAM + " BLOCK.so";

void checkTogether(Reading& r, const std::set<std::string>& given,
                   const std::vector<std::string>& positionals,
                   const std::vector<sim::OptionRow>& rows) {
  ValidateOptions& o = r.options;
  if (o.list) return;
  if (positionals.empty()) throw sim::UsageError(BLOCK_REQUIRED);
  o.block = positionals.front();
  sim::checkRunOptions(o.run, given, rows);
  const std::optional<std::string> param = paramOptionGiven(o.run.params);
  if (param && r.paramsSet)
    throw sim::UsageError(*param + " and --params-set cannot be used together");
}

// The sets to check the block with: the file's, or the options' (without
// any, the profile's defaults, or none for a block without a profile).
std::vector<std::vector<double>> parameterSets(const Reading& r) {
  if (r.paramsSet) return readParameterSets(*r.paramsSet);
  std::vector<double> values;
  for (const sim::ParamValue& param :
       sim::paramValues(r.options.run.params, sim::profileOfFile(r.options.block)))
    values.push_back(param.value);
  return {values};
}

// The rows for the block the command line names; without one a block's
// named parameter asks for the block.
std::vector<sim::OptionRow> rowsForBlock(Reading& reading, const std::vector<std::string>& args,
                                         sim::ScanRules& scan) {
  Reading scratch;
  const std::string block = sim::blockArgument(args, validateRows(scratch), scan, true);
  sim::SharedRows which;
  if (!block.empty()) {
    sim::forBlock(block, which, scan);
  } else {
    for (const sim::BlockProfile* profile : sim::knownProfiles())
      for (const sim::NamedParam& param : profile->namedParams())
        scan.refused[param.option] = BLOCK_REQUIRED;
  }
  return validateRows(reading, which);
}

}  // namespace

ValidateCommandLine parseValidateCommandLine(int argc, const char* const* argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  sim::CommandLineRules rules;
  rules.scan.positionals = 1;
  rules.scan.strayHint = "(one block is checked at a time)";
  rules.argumentsRequired = true;
  Reading reading;
  const std::vector<sim::OptionRow> rows = rowsForBlock(reading, args, rules.scan);
  rules.check = [&reading, &rows](const std::set<std::string>& given,
                                  const std::vector<std::string>& positionals) {
    checkTogether(reading, given, positionals, rows);
  };
  const sim::ReadCommandLine read = sim::readCommandLine(programText(), rows, rules, args);
  ValidateCommandLine commandLine;
  commandLine.exitStatus = read.status();
  switch (read.action) {
    case sim::ReadCommandLine::Action::Help:
    case sim::ReadCommandLine::Action::Version:
      commandLine.out = read.text;
      return commandLine;
    case sim::ReadCommandLine::Action::UsageError:
      commandLine.err = read.text;
      return commandLine;
    case sim::ReadCommandLine::Action::Run:
      break;
  }
  try {
    if (!reading.options.list) reading.options.parameterSets = parameterSets(reading);
    commandLine.options = std::move(reading.options);
  } catch (const sim::UsageError& error) {
    commandLine.exitStatus = EXIT_USAGE;
    commandLine.err = sim::usageErrorText(PROGRAM, error.what());
  } catch (const sim::InputError& error) {
    commandLine.exitStatus = EXIT_USAGE;
    commandLine.err = std::string(PROGRAM) + ": " + error.what() + "\n";
  }
  return commandLine;
}

}  // namespace plenvask::validate
