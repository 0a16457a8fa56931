// The command line of plenvask-sim: its rows, its help and the checks of
// its modes.
#include "cli/program_options.h"

#include "cli/block_file.h"
#include "sim/base/errors.h"
#include "sim/options/command_line.h"
#include "sim/output/output_formats.h"

namespace plenvask::cli {

namespace {

// The program's help around its options, with the loaded block's words.
sim::ProgramText programText(const sim::BlockProfile* profile) {
  const sim::ProfileHelp help = profile != nullptr ? profile->help() : sim::ProfileHelp{};
  return {PROGRAM,
          {"[OPTION]... --input FILE", "[OPTION]... --describe | --codegen FILE | --direct"},
          "Runs a Plenvask plug-in block through a simulation fed from a signal file and writes "
          "the block's output, one line per step.",
          {sim::GROUP_SIGNAL, sim::GROUP_BLOCK, sim::GROUP_OUTPUT, GROUP_STATE, GROUP_INSPECTION},
          "Values:\n"
          "  V     a dialog parameter's value: a decimal, nan, inf or -inf" +
              help.valueRange +
              "\n"
              "  T     data type: double single int8 uint8 int16 uint16 int32 uint32 boolean\n"
              "  FILE  a file's name; - reads standard input, or writes standard output\n"
              "\n" +
              help.examples + help.notes +
              "Exit status:\n"
              "  0  the run completed (with warnings, if any)\n"
              "  1  the block refused its parameters or its input, or raised an error\n"
              "  2  a usage error, a file that cannot be read or written, a malformed line\n"
              "  3  the run completed with warnings, and --warnings-as-errors was given\n",
          help.opening};
}

void addOwnRows(std::vector<sim::OptionRow>& rows, Options& o) {
  using sim::GROUP_OUTPUT;
  rows.push_back({.name = "--output",
                  .valueName = "FILE",
                  .help = "where the step lines go (default: standard output)",
                  .group = GROUP_OUTPUT,
                  .read = [&o](const std::string& v) { o.output = v; }});
  rows.push_back({.name = "--output-format",
                  .valueName = "F",
                  .help = sim::outputFormatNames() +
                          " (default: by the name's ending, .npy or .csv, else text)",
                  .group = GROUP_OUTPUT,
                  .read = [&o](const std::string& v) {
                    if (sim::outputFormatNamed(v) == nullptr)
                      throw sim::UsageError("--output-format: expected " +
                                            sim::outputFormatNames() + ", found '" + v + "'");
                    o.outputFormat = v;
                  }});
  rows.push_back({.name = "--warnings-as-errors",
                  .help = "end with exit status 3 when the run gave any warning (the run "
                          "completes and its output is written)",
                  .group = GROUP_OUTPUT,
                  .read = [&o](const std::string&) { o.warningsAsErrors = true; }});
  rows.push_back({.name = "--last",
                  .help = "write only the last step's output",
                  .group = GROUP_OUTPUT,
                  .read = [&o](const std::string&) { o.last = true; }});
  rows.push_back({.name = "--progress",
                  .help = "show the progress line even off a terminal",
                  .group = GROUP_OUTPUT,
                  .read = [&o](const std::string&) { o.progress = true; }});
  rows.push_back({.name = "--no-progress",
                  .help = "never show the progress line",
                  .group = GROUP_OUTPUT,
                  .read = [&o](const std::string&) { o.progress = false; }});
  rows.push_back({.name = "--save-state",
                  .valueName = "FILE",
                  .help = "write the simulation's state after the last step (after an interrupt, "
                          "the last whole step), to continue it with --resume",
                  .group = GROUP_STATE,
                  .read = [&o](const std::string& v) { o.saveState = v; }});
  rows.push_back({.name = "--resume",
                  .valueName = "FILE",
                  .help = "continue the simulation whose state --save-state wrote: its settings "
                          "unless given (then they must agree), its steps counted on, a table's "
                          "columns taken by the names they were saved with",
                  .group = GROUP_STATE,
                  .read = [&o](const std::string& v) { o.resume = v; }});
  rows.push_back({.name = "--describe",
                  .help = "declare, propagate and size the work, print the block as JSON, and "
                          "stop",
                  .group = GROUP_INSPECTION,
                  .read = [&o](const std::string&) { o.describe = true; },
                  .modes = sim::MODE_DESCRIBE});
  rows.push_back({.name = "--codegen",
                  .valueName = "FILE",
                  .help = "write the block's code-generation record after propagation; without "
                          "--input, stop there",
                  .group = GROUP_INSPECTION,
                  .read = [&o](const std::string& v) { o.codegen = v; }});
  rows.push_back({.name = "--direct",
                  .help = "make a direct call without a host record and print its sizes vector",
                  .group = GROUP_INSPECTION,
                  .read = [&o](const std::string&) { o.direct = true; },
                  .modes = sim::MODE_DIRECT});
  rows.push_back(sim::helpRow(GROUP_INSPECTION));
  rows.push_back(
      sim::versionRow(GROUP_INSPECTION, "show the version and the plug-in's file, and exit"));
}

// The options a mode other than a run does not use, by the rows' marks.
void checkMode(const std::set<std::string>& given, const std::vector<sim::OptionRow>& rows,
               const char* option, unsigned mode) {
  for (const sim::OptionRow& row : rows)
    if ((row.modes & mode) == 0 && given.count(row.name) > 0)
      throw sim::UsageError(std::string(option) + " does not take " + row.name);
}

// Throws for the first of names that was given, in the order of names rather than of the command
// line. mode opens the message.
void refuseWith(const std::set<std::string>& given, const char* mode,
                const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (given.count(name) > 0) throw sim::UsageError(std::string(mode) + " does not take " + name);
}

void checkModes(Options& o, const std::set<std::string>& given,
                const std::vector<sim::OptionRow>& rows) {
  sim::checkRunOptions(o.run, given, rows);
  o.given = given;
  if (given.count("--progress") > 0 && given.count("--no-progress") > 0)
    throw sim::UsageError("--progress and --no-progress exclude each other");
  if (o.direct) return checkMode(given, rows, "--direct", sim::MODE_DIRECT);
  if (o.describe) checkMode(given, rows, "--describe", sim::MODE_DESCRIBE);
  if (!o.run.input && !o.describe && !o.codegen)
    throw sim::UsageError("--input FILE is required (or --describe, --codegen or --direct)");
  if (!o.run.input) refuseWith(given, "--codegen without --input", {"--save-state", "--resume"});
  if (!o.run.input && !o.run.dims) throw sim::UsageError("--dims is required without --input");
  if (o.output && o.codegen && *o.output != "-" && *o.output == *o.codegen)
    throw sim::UsageError("--output and --codegen cannot write the same file");
}

}  // namespace

std::vector<sim::OptionRow> programRows(Options& options, const sim::SharedRows& which) {
  std::vector<sim::OptionRow> rows = sim::runOptionRows(options.run, which);
  addOwnRows(rows, options);
  return rows;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  sim::CommandLineRules rules;
  rules.scan.strayHint = "(a file is given as --input FILE)";
  rules.argumentsRequired = true;
  // The block first: its profile gives the rows of its parameters.
  Options scratch;
  const std::string named = sim::blockArgument(args, programRows(scratch), rules.scan, false);
  sim::SharedRows which;
  sim::forBlock(named.empty() ? defaultBlockPath() : named, which, rules.scan);
  Options options;
  const std::vector<sim::OptionRow> rows = programRows(options, which);
  rules.check = [&](const std::set<std::string>& given, const std::vector<std::string>&) {
    checkModes(options, given, rows);
  };
  const sim::ReadCommandLine read =
      sim::readCommandLine(programText(which.profile), rows, rules, args);
  CommandLine commandLine;
  commandLine.exitStatus = read.status();
  switch (read.action) {
    case sim::ReadCommandLine::Action::Help:
      commandLine.out = read.text;
      break;
    case sim::ReadCommandLine::Action::Version: {
      commandLine.out = read.text;
      const auto block = read.values.find("--block");
      commandLine.versionBlock = block != read.values.end() ? block->second : "";
      break;
    }
    case sim::ReadCommandLine::Action::UsageError:
      commandLine.err = read.text;
      break;
    case sim::ReadCommandLine::Action::Run:
      commandLine.options = std::move(options);
      break;
  }
  return commandLine;
}

}  // namespace plenvask::cli
