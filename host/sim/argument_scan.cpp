// The first reading of a program's arguments: every option known, given
// once, with its value where it takes one.
#include "sim/argument_scan.h"

#include <set>

#include "sim/quoted_value.h"

namespace plenvask::sim {

namespace {

const OptionRow* findRow(const std::vector<OptionRow>& rows, const std::string& name) {
  for (const OptionRow& row : rows)
    if (row.name == name || (!row.shortName.empty() && row.shortName == name)) return &row;
  return nullptr;
}

// A lone "-" has size 1 and so is no option: it can fill a positional place. "-5" does count as
// one.
bool looksLikeOption(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-';
}

}  // namespace

ScannedArguments scanArguments(const std::vector<std::string>& args,
                               const std::vector<OptionRow>& rows, const ScanRules& rules) {
  ScannedArguments scanned;
  std::set<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& argument = args[i];
    // Only an argument that starts with "--" is split, and at its first '=': "--title=a=b" gives
    // the name "--title" and the value "a=b", while "-t=x" is looked up whole.
    const size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    const OptionRow* row = looksLikeOption(argument) ? findRow(rows, name) : nullptr;
    if (row == nullptr && !looksLikeOption(argument) &&
        scanned.positionals.size() < rules.positionals) {
      scanned.positionals.push_back(argument);
      continue;
    }
    if (row == nullptr) {
      scanned.error = looksLikeOption(name)
                          ? "unknown option " + quotedValue(name)
                          : "unexpected argument " + quotedValue(name) +
                                (rules.strayHint.empty() ? "" : " " + rules.strayHint);
      return scanned;
    }
    // The row's long name is what is remembered, so an option's short and long spellings count as
    // the same one.
    if (!given.insert(row->name).second && !row->repeatable) {
      scanned.error = row->name + " is given more than once";
      return scanned;
    }
    if (!row->takesValue() && equals != std::string::npos) {
      scanned.error = row->name + " takes no value, found " + quotedValue(argument);
      return scanned;
    }
    // Only a missing next argument is an error here; "--title=" passes with an empty value.
    if (row->takesValue() && equals == std::string::npos && i + 1 == args.size()) {
      scanned.error = row->name + " needs a value";
      return scanned;
    }
    // A value in the next argument is taken whatever it looks like, a leading dash included, and
    // ++i keeps the loop from scanning it again.
    std::string value;
    if (equals != std::string::npos)
      value = argument.substr(equals + 1);
    else if (row->takesValue())
      value = args[++i];
    // Neither flag ends the scan, so a mistake after --help still sets the error.
    scanned.help = scanned.help || row->name == "--help";
    scanned.version = scanned.version || row->name == "--version";
    // The entry is built from a pointer into the caller's rows, which must stay alive and unmoved
    // while that pointer is used.
    scanned.options.push_back({row, value});
  }
  return scanned;
}

}  // namespace plenvask::sim
