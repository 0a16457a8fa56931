// The first reading of a program's arguments: every option known, given
// once, with its value where it takes one.
#include "sim/options/argument_scan.h"

#include <algorithm>
#include <set>

#include "sim/base/quoted_value.h"

namespace plenvask::sim {

namespace {

// Walks the arguments once from left to right, matches each against the option rows and stops at
// the first mistake, whose text it returns instead of throwing. What was gathered before the
// mistake stays in the result. Unknown names are compared with the rows to suggest a likely
// spelling. The given options point into the caller's rows, which therefore have to outlive the
// result.
const OptionRow* findRow(const std::vector<OptionRow>& rows, const std::string& name) {
  for (const OptionRow& row : rows)
    if (row.name == name || (!row.shortName.empty() && row.shortName == name)) return &row;
  return nullptr;
}

// A lone "-" is no option, but -3 looks like one unless it is taken as the value of the option
// before it.
bool looksLikeOption(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-';
}

// The edit distance of a and b (insertions, deletions, substitutions and
// swaps of neighbours), enough to tell a slip of the keyboard.
size_t editDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b, so row and
  // column 0 count pure deletions and insertions.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two swapped neighbours cost one edit instead of two substitutions: "ab" against "ba" gives
      // 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// "unknown option '--runing' (did you mean --running?)": the nearest long
// option within two edits, or the one that the name begins.
std::string unknownOption(const std::string& name, const std::vector<OptionRow>& rows) {
  const std::string text = "unknown option " + quotedValue(name);
  if (name.rfind("--", 0) != 0 || name.size() < 4) return text;
  const OptionRow* nearest = nullptr;
  // Starting at 3 with a strict comparison admits at most two edits and keeps the earliest row on
  // a tie.
  size_t best = 3;
  for (const OptionRow& row : rows) {
    // A beginning counts as one edit however much is missing, so --inp suggests --input at
    // distance 1.
    const size_t distance = row.name.rfind(name, 0) == 0 ? 1 : editDistance(name, row.name);
    if (distance < best) best = distance, nearest = &row;
  }
  return nearest == nullptr ? text : text + " (did you mean " + nearest->name + "?)";
}

}  // namespace

ScannedArguments scanArguments(const std::vector<std::string>& args,
                               const std::vector<OptionRow>& rows, const ScanRules& rules) {
  ScannedArguments scanned;
  std::set<std::string> given;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& argument = args[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded) {
      if (scanned.positionals.size() < rules.positionals) {
        scanned.positionals.push_back(argument);
        continue;
      }
      scanned.error = "unexpected argument " + quotedValue(argument) +
                      (rules.strayHint.empty() ? "" : " " + rules.strayHint);
      return scanned;
    }
    // Only long options are split, and at the first "=": --name=a=b gives the value a=b, while
    // -h=1 is looked up whole.
    const size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    const OptionRow* row = looksLikeOption(argument) ? findRow(rows, name) : nullptr;
    if (row == nullptr && !looksLikeOption(argument) &&
        scanned.positionals.size() < rules.positionals) {
      scanned.positionals.push_back(argument);
      continue;
    }
    if (row == nullptr && looksLikeOption(name) && rules.passUnknown) {
      // With no row to tell whether it is a flag, an unknown option without "=" is assumed to take
      // the next argument, which is skipped unread.
      if (equals == std::string::npos) ++i;
      continue;
    }
    // This comes after the pass-over above, so with passUnknown set a refused option is skipped
    // and its text is not given.
    const auto refused = rules.refused.find(name);
    if (row == nullptr && refused != rules.refused.end()) {
      scanned.error = refused->second;
      return scanned;
    }
    if (row == nullptr) {
      scanned.error = looksLikeOption(name)
                          ? unknownOption(name, rows)
                          : "unexpected argument " + quotedValue(name) +
                                (rules.strayHint.empty() ? "" : " " + rules.strayHint);
      return scanned;
    }
    // The row's long name is the key, so -h followed by --help counts as the same option given
    // twice.
    if (!given.insert(row->name).second && !row->repeatable) {
      scanned.error = row->name + " is given more than once";
      return scanned;
    }
    if (!row->takesValue() && equals != std::string::npos) {
      scanned.error = row->name + " takes no value, found " + quotedValue(argument);
      return scanned;
    }
    // This check has to come before the value is read, as it keeps args[++i] below within bounds.
    if (row->takesValue() && equals == std::string::npos && i + 1 == args.size()) {
      scanned.error = row->name + " needs a value";
      return scanned;
    }
    std::string value;
    if (equals != std::string::npos)
      value = argument.substr(equals + 1);
    else if (row->takesValue())
      value = args[++i];
    scanned.help = scanned.help || row->name == "--help";
    scanned.version = scanned.version || row->name == "--version";
    scanned.options.push_back({row, value});
  }
  return scanned;
}

}  // namespace plenvask::sim
