// Reading a command line: the scan, then each row's read, then the checks
// across rows.
#include "sim/options/command_line.h"

#include "sim/base/errors.h"
#include "sim/base/quoted_value.h"
#include "sim/base/version.h"

namespace plenvask::sim {

// Turns a program's arguments into a ReadCommandLine through fixed stages: missing arguments, the
// scan, help, version, the scan's error, then the rows' reads and the check across them. The first
// stage that has an answer returns it, so the later ones do not run. A plain run passes through
// them all and keeps the action Run.
OptionRow helpRow(const std::string& group) {
  return {.name = "--help", .shortName = "-h", .help = "show this help and exit", .group = group};
}

OptionRow versionRow(const std::string& group, const std::string& help) {
  return {.name = "--version", .shortName = "-V", .help = help, .group = group};
}

std::string versionText(const std::string& name) {
  return name + " " + PROJECT_VERSION + "\n";
}

namespace {

ReadCommandLine usageError(const ProgramText& program, const std::string& text) {
  ReadCommandLine read;
  read.action = ReadCommandLine::Action::UsageError;
  read.text = usageErrorText(program.name, text);
  return read;
}

// The rows are the outer loop, so values arrive in the table's order: for "--b 1 --a 2" with a's
// row first, a is read first. Rows are matched by address, so scanned must come from a scan of
// this same vector.
void readValues(const std::vector<OptionRow>& rows, const ScannedArguments& scanned) {
  for (const OptionRow& row : rows) {
    if (!row.read) continue;
    for (const GivenOption& option : scanned.options)
      if (option.row == &row) row.read(option.value);
  }
}

}  // namespace

ReadCommandLine readCommandLine(const ProgramText& program, const std::vector<OptionRow>& rows,
                                const CommandLineRules& rules,
                                const std::vector<std::string>& args) {
  if (args.empty() && rules.argumentsRequired) {
    ReadCommandLine read;
    read.action = ReadCommandLine::Action::UsageError;
    read.text = shortUsage(program);
    return read;
  }
  const ScannedArguments scanned = scanArguments(args, rows, rules.scan);
  ReadCommandLine read;
  if (scanned.help) {
    read.action = ReadCommandLine::Action::Help;
    read.text = helpText(program, rows);
    return read;
  }
  // A repeated option overwrites its entry in values; the rows' reads still get each value from
  // scanned.
  for (const GivenOption& option : scanned.options) {
    read.given.insert(option.row->name);
    read.values[option.row->name] = option.value;
  }
  read.positionals = scanned.positionals;
  if (scanned.version) {
    read.action = ReadCommandLine::Action::Version;
    read.text = versionText(program.name);
    return read;
  }
  // Tested after help and version, so either of them is answered even where the scan reports an
  // error too.
  if (scanned.error) return usageError(program, *scanned.error);
  try {
    readValues(rows, scanned);
    if (rules.check) rules.check(read.given, read.positionals);
  } catch (const UsageError& error) {
    return usageError(program, error.what());
  }
  return read;
}

}  // namespace plenvask::sim
