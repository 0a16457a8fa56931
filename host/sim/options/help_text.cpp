// Help texts: option names from column 3, descriptions from column 27,
// wrapped before column 80.
#include "sim/options/help_text.h"

#include <algorithm>
#include <sstream>

namespace plenvask::sim {

namespace {

// Lays out help as one string: usage lines, the wrapped paragraph, then each group's options in
// two columns, with the opening and epilogue copied in as they are. Everything that is wrapped
// goes through wrapped(), which must be told how much of the first line is already taken.
constexpr size_t DESCRIPTION_COLUMN = 26;

// Words of text from column `column` on, broken before HELP_WIDTH; `used`
// columns of the first line are taken.
std::string wrapped(const std::string& text, size_t column, size_t used) {
  // Extraction splits at any white space, so line breaks and runs of spaces in text become single
  // spaces, and an empty text gives just a newline.
  std::istringstream words(text);
  std::string word, out;
  size_t at = used;
  while (words >> word) {
    const bool first = at == used;
    // The 1 is the space before the word: from column 70 a word of 8 letters ends at 79 and stays,
    // one of 9 moves down. A first word is never moved, however long.
    if (!first && at + 1 + word.size() > HELP_WIDTH) {
      out += '\n';
      out.append(column, ' ');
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

std::string optionLine(const OptionRow& row) {
  std::string line = row.shortName.empty() ? "      " : "  " + row.shortName + ", ";
  line += row.name;
  if (row.takesValue()) line += " " + row.valueName;
  // At least two spaces part name and description: "  -h, --help" is 12 long and gets 14, while a
  // name part of 25 or more puts its description on the next line.
  if (line.size() + 2 > DESCRIPTION_COLUMN)
    line += "\n" + std::string(DESCRIPTION_COLUMN, ' ');
  else
    line += std::string(DESCRIPTION_COLUMN - line.size(), ' ');
  // After a break line.size() counts both lines, so the column is given instead.
  const size_t used = line.find('\n') == std::string::npos ? line.size() : DESCRIPTION_COLUMN;
  return line + wrapped(row.help, DESCRIPTION_COLUMN, used);
}

std::vector<std::string> groupsInOrder(const ProgramText& program,
                                       const std::vector<OptionRow>& rows) {
  std::vector<std::string> groups = program.groups;
  for (const OptionRow& row : rows)
    if (std::find(groups.begin(), groups.end(), row.group) == groups.end())
      groups.push_back(row.group);
  return groups;
}

std::string usageLines(const ProgramText& program) {
  std::string text;
  for (size_t i = 0; i < program.usages.size(); ++i)
    text +=
        std::string(i == 0 ? "Usage: " : "  or:  ") + program.name + " " + program.usages[i] + "\n";
  return text;
}

}  // namespace

std::string wrappedText(const std::string& text, size_t indent) {
  return wrapped(text, indent, 0);
}

std::string helpText(const ProgramText& program, const std::vector<OptionRow>& rows) {
  std::string text = usageLines(program) + wrappedText(program.about);
  if (!program.opening.empty()) text += "\n" + program.opening;
  for (const std::string& group : groupsInOrder(program, rows)) {
    std::string lines;
    for (const OptionRow& row : rows)
      if (row.group == group) lines += optionLine(row);
    // A listed group without rows gets no heading.
    if (!lines.empty()) text += "\n" + group + ":\n" + lines;
  }
  if (!program.epilogue.empty()) text += "\n" + program.epilogue;
  return text;
}

std::string helpHint(const std::string& name) {
  return "Try '" + name + " --help' for more information.\n";
}

std::string usageErrorText(const std::string& name, const std::string& text) {
  return name + ": usage error: " + text + "\n" + helpHint(name);
}

std::string shortUsage(const ProgramText& program) {
  return usageLines(program) + helpHint(program.name);
}

}  // namespace plenvask::sim
