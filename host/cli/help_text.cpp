// plenvask-sim's help text, laid out as the usual command-line tools lay
// theirs: option names from column 3, descriptions from column 27, wrapped
// before column 80.
#include "cli/help_text.h"

#include <algorithm>
#include <sstream>

namespace plenvask::cli {

namespace {

// Builds the help page from option shapes and fixed text blocks. helpText walks the groups in
// order and, for each option, has optionLine lay out the name column and wrapped fill the
// description column beside it. These two widths drive the option lines alone: the usage, value,
// example and exit status texts are broken by hand and must be kept within the same width when
// edited.
constexpr size_t WIDTH = 79;
constexpr size_t DESCRIPTION_COLUMN = 26;

constexpr const char* USAGE =
    "Usage: plenvask-sim [OPTION]... --input FILE\n"
    "  or:  plenvask-sim [OPTION]... --describe | --codegen FILE | --direct\n";

constexpr const char* ABOUT =
    "Runs a Plenvask plug-in block through a simulation fed from a signal file and\n"
    "writes the block's output, one line per step.\n";

constexpr const char* VALUES =
    "Values:\n"
    "  V     a dialog parameter's value: a decimal, nan, inf or -inf (here 0 or 1)\n"
    "  T     data type: double single int8 uint8 int16 uint16 int32 uint32 boolean\n"
    "  FILE  a file's name; - reads standard input, or writes standard output\n";

constexpr const char* EXAMPLES =
    "Examples:\n"
    "  printf '1 2 3 4\\n2 4 4 4\\n' | plenvask-sim --input -\n"
    "      the variance of each of two steps of four values\n"
    "  plenvask-sim --input in.txt --running 1 --reset-port 1 --reset reset.txt\n"
    "      the running variance of in.txt, restarted where reset.txt is not 0\n"
    "  plenvask-sim --describe --dims 3 --running 1\n"
    "      the block's ports and work vectors, as JSON\n";

constexpr const char* EXIT_STATUSES =
    "Exit status:\n"
    "  0  the run completed (with warnings, if any)\n"
    "  1  the block refused its parameters or its input, or raised an error\n"
    "  2  a usage error, a file that cannot be read or written, a malformed line\n";

// Words of text from column `column` on, broken before WIDTH.
std::string wrapped(const std::string& text, size_t column, size_t used) {
  std::istringstream words(text);
  std::string word, out;
  // Counts the characters on the current line; used is what the caller has already put there.
  size_t at = used;
  while (words >> word) {
    // No word has been placed yet, so neither a space nor a break goes before this one. Each word
    // moves at past used, so this holds for the first word only.
    const bool first = at == used;
    // The 1 is the space before the word. From position 70 an 8-letter word ends at 79 and stays;
    // a 9-letter word goes to the next line. A word too long for a whole line is not split.
    if (!first && at + 1 + word.size() > WIDTH) {
      out += "\n" + std::string(column, ' ');
      at = column;
    } else if (!first) {
      out += ' ';
      ++at;
    }
    out += word;
    at += word.size();
  }
  return out + "\n";
}

std::string optionLine(const OptionShape& option) {
  // Both forms are six characters wide with a one-letter short name, so the long names line up.
  std::string line = option.shortName.empty() ? "      " : "  " + option.shortName + ", ";
  line += option.name;
  if (option.takesValue) line += " " + option.valueName;
  // At least two spaces must separate name and description. "      --no-accuracy-check" has 25
  // characters, and 25 + 2 > 26 moves its description to the next line; "      --output-format F"
  // has 23 and is padded with three spaces.
  if (line.size() + 2 > DESCRIPTION_COLUMN)
    line += "\n" + std::string(DESCRIPTION_COLUMN, ' ');
  else
    line += std::string(DESCRIPTION_COLUMN - line.size(), ' ');
  // After a line break the string's size no longer tells the position on the line, so the column
  // is used instead.
  const size_t used = line.find('\n') == std::string::npos ? line.size() : DESCRIPTION_COLUMN;
  return line + wrapped(option.description, DESCRIPTION_COLUMN, used);
}

std::vector<std::string> groupsInOrder(const std::vector<OptionShape>& options) {
  std::vector<std::string> groups = {GROUP_SIGNAL, GROUP_BLOCK, GROUP_OUTPUT, GROUP_INSPECTION};
  // A group outside the four is appended at its first option, so no option is dropped from the
  // help for its group's name.
  for (const OptionShape& option : options)
    if (std::find(groups.begin(), groups.end(), option.group) == groups.end())
      groups.push_back(option.group);
  return groups;
}

}  // namespace

std::string helpText(const std::vector<OptionShape>& options) {
  std::string text = std::string(USAGE) + ABOUT;
  for (const std::string& group : groupsInOrder(options)) {
    std::string lines;
    for (const OptionShape& option : options)
      if (option.group == group) lines += optionLine(option);
    // A group without options gets no heading.
    if (!lines.empty()) text += "\n" + group + ":\n" + lines;
  }
  return text + "\n" + VALUES + "\n" + EXAMPLES + "\n" + EXIT_STATUSES;
}

std::string shortUsage() {
  return std::string(USAGE) + HINT;
}

}  // namespace plenvask::cli
