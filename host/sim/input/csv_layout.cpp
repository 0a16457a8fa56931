// Fields of text signal lines, split as the layout says; the column list of
// --columns resolved against the header.
#include "sim/input/csv_layout.h"

#include <charconv>

#include "sim/base/errors.h"

namespace plenvask::sim {

namespace {

// Cuts text lines into fields and interprets fields, column lists and separator names. FieldCursor
// settles its rule when built: the layout's delimiter, else commas if splitsAtCommas() finds one
// outside quotes, else runs of blanks. next() then advances at_ and hands out views into the line,
// which must outlive them. Outer quotes are removed there, while doubled inner ones stay until
// unescapedField(). numberText() and groupsThousands() share dropThousands()'s grouping rule, and
// resolveColumns() turns column numbers or header names into 0-based indices.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The end of the field starting at start: past its closing quote when it is
// quoted, else at the first separator.
template <class IsSeparator>
size_t fieldEnd(std::string_view line, size_t start, IsSeparator isSeparator) {
  size_t at = start;
  if (at < line.size() && line[at] == '"') {
    for (++at; at < line.size(); ++at)
      if (line[at] == '"') {
        // A doubled quote stands for one quote and does not close the field: in "a""b",c the
        // quotes at 2 and 3 are passed as a pair, the one at 5 closes, and the end is 6.
        if (at + 1 < line.size() && line[at + 1] == '"')
          ++at;
        else
          return at + 1;
      }
    // Without a closing quote the field runs to the end of the line, separators included.
    return at;
  }
  while (at < line.size() && !isSeparator(line[at])) ++at;
  return at;
}

std::string_view unquoted(std::string_view field) {
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
    return field.substr(1, field.size() - 2);
  return field;
}

// The 0-based indices of the columns that bear name.
std::vector<size_t> columnsNamed(const std::vector<std::string>& names, const std::string& name) {
  // Collects all matches, so that resolveColumns() can tell a missing name from an ambiguous one.
  std::vector<size_t> indices;
  for (size_t index = 0; index < names.size(); ++index)
    if (names[index] == name) indices.push_back(index);
  return indices;
}

// "1 and 3", "1, 3 and 5": the 1-based numbers of indices.
std::string numberList(const std::vector<size_t>& indices) {
  std::string text;
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i > 0) text += i + 1 == indices.size() ? " and " : ", ";
    text += std::to_string(indices[i] + 1);
  }
  return text;
}

bool isDigitChar(char c) {
  return c >= '0' && c <= '9';
}

// Drops separator from text's integer digits where it stands between groups
// of three ("-1,234,567.5"); false, text unchanged, when text holds it
// anywhere else.
bool dropThousands(std::string& text, char separator) {
  // A leading sign is copied but belongs to no group.
  size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  std::string digits = text.substr(0, at);
  size_t group = 0, groups = 0;  // digits of the group being read; groups ended
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (isDigitChar(c)) {
      ++group;
      digits += c;
      continue;
    }
    // The first other character, such as a decimal point, ends the integer digits.
    if (c != separator) break;
    // The first group may have 1 to 3 digits, later ones exactly 3: "1234,567" fails at its comma
    // with 4, "12,34,567" at its second comma with 2.
    if (group == 0 || group > 3 || (groups > 0 && group != 3)) return false;
    ++groups;
    group = 0;
  }
  // The last group has no separator after it and is tested here, so "1,23" fails. A separator
  // beyond the integer digits fails too, as in "1,234.5,6".
  if ((groups > 0 && group != 3) || text.find(separator, at) != std::string::npos) return false;
  text = digits.append(text, at);
  return true;
}

// "; the file's columns are 'time', 'voltage' and 'current'".
std::string namesFound(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += "'" + names[i] + "'";
  }
  return "; the file's column" + std::string(names.size() == 1 ? " is " : "s are ") + text;
}

}  // namespace

bool splitsAtCommas(std::string_view line) {
  // The two searches settle lines without commas or without quotes; only a line with both needs
  // the scan.
  if (line.find(',') == std::string_view::npos) return false;
  if (line.find('"') == std::string_view::npos) return true;
  // A quote opens a quoted field only where a field starts.
  bool fieldStart = true;
  for (size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == ',') return true;
    if (c == '"' && fieldStart) {
      // Jumps to the field's last character, and the loop's increment steps past it. Commas inside
      // the quotes are thus not seen: "a,b" c has none that splits, while in 5" x,1 the quote
      // follows a digit, opens nothing, and the comma counts.
      at = fieldEnd(line, at, [](char) { return false; }) - 1;
      fieldStart = false;
      continue;
    }
    fieldStart = isBlank(c);
  }
  return false;
}

FieldCursor::FieldCursor(std::string_view line, const TextLayout& layout, LinePlace place)
    : line_(line), delimiter_(layout.delimiter), place_(place) {
  // Decided for each line by itself when the layout gives no delimiter.
  if (!delimiter_ && splitsAtCommas(line)) delimiter_ = ',';
}

bool FieldCursor::next(std::string_view& field) {
  if (done_) return false;
  const bool found = delimiter_ ? nextDelimited(field) : nextSeparated(field);
  // Counts only fields handed out, so while one is being read its 1-based number is count_ + 1.
  if (found) ++count_;
  return found;
}

bool FieldCursor::nextDelimited(std::string_view& field) {
  const char delimiter = *delimiter_;
  // A tab or space delimiter is itself blank and must not be skipped as padding, or empty cells
  // would vanish.
  auto isPadding = [&](char c) { return isBlank(c) && c != delimiter; };
  while (at_ < line_.size() && isPadding(line_[at_])) ++at_;
  const size_t end = fieldEnd(line_, at_, [&](char c) { return c == delimiter; });
  field = line_.substr(at_, end - at_);
  while (!field.empty() && isPadding(field.back())) field.remove_suffix(1);
  // Noted before unquoted() removes the evidence.
  quoted_ = !field.empty() && field.front() == '"';
  field = unquoted(field);
  at_ = end;
  while (at_ < line_.size() && isPadding(line_[at_])) ++at_;
  if (at_ >= line_.size()) {
    // Set only when the line ends without a delimiter. After a trailing one at_ is at the end but
    // done_ is still false, so "1,2," gives a third, empty field; an empty line gives one empty
    // field.
    done_ = true;
  } else if (line_[at_] != delimiter) {
    throw InputError(place_.where("column " + std::to_string(count_ + 1) +
                                  ": expected the delimiter after the closing quote"));
  } else {
    ++at_;
  }
  return true;
}

bool FieldCursor::nextSeparated(std::string_view& field) {
  while (at_ < line_.size() && isBlank(line_[at_])) ++at_;
  // Blanks at the end make no field, so a blank line yields none, unlike in nextDelimited().
  if (at_ >= line_.size()) {
    done_ = true;
    return false;
  }
  const size_t end = fieldEnd(line_, at_, isBlank);
  quoted_ = line_[at_] == '"';
  field = unquoted(line_.substr(at_, end - at_));
  at_ = end;
  return true;
}

std::string unescapedField(std::string_view field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    text += field[i];
    // Skips the second quote of a pair, so a""b becomes a"b.
    if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"') ++i;
  }
  return text;
}

std::string_view numberText(std::string_view field, const TextLayout& layout, std::string& store) {
  // Most work is avoided when neither character occurs: the field is returned as it is and store
  // stays untouched. Otherwise the result may be a view into store, which must then stay alive and
  // unchanged while it is used.
  const bool grouped = layout.thousands && field.find(*layout.thousands) != std::string_view::npos;
  const bool comma = layout.decimalComma && field.find(',') != std::string_view::npos;
  if (!grouped && !comma) return field;
  store.assign(field);
  // Grouping goes first: with '.' for thousands, "1.234,5" becomes "1234,5" and then "1234.5".
  // Were the comma replaced first, "1.234.5" would fail the grouping test. Badly grouped text
  // comes back as it was in the field.
  if (grouped && !dropThousands(store, *layout.thousands)) return field;
  if (comma)
    for (char& c : store)
      if (c == ',') c = '.';
  return store;
}

bool groupsThousands(std::string_view text, char separator) {
  std::string grouped(text);
  // The search is needed because dropThousands() also succeeds on text without any separator. It
  // works on a copy, as it rewrites its argument.
  return text.find(separator) != std::string_view::npos && dropThousands(grouped, separator);
}

std::vector<size_t> resolveColumns(const std::vector<std::string>& columns,
                                   const std::vector<std::string>& names, size_t count) {
  std::vector<size_t> indices;
  for (const std::string& column : columns) {
    size_t number = 0;
    const char* last = column.data() + column.size();
    const std::from_chars_result result = std::from_chars(column.data(), last, number);
    // Only an entry that is a number to its last character counts as one, and it wins over a
    // header of the same text. Others, such as "2nd", an empty entry or a number too large for
    // size_t, are looked up as names.
    if (result.ec == std::errc{} && result.ptr == last) {
      if (number < 1 || number > count)
        throw UsageError("--columns: column " + column + " is not there: the file has " +
                         std::to_string(count) + " column" + (count == 1 ? "" : "s"));
      // Order and repeats are kept: "voltage,1,1" with the header time, voltage gives 1, 0, 0.
      indices.push_back(number - 1);
      continue;
    }
    const std::vector<size_t> named = columnsNamed(names, column);
    if (named.empty())
      throw UsageError("--columns: no column is named '" + column + "'" +
                       (names.empty() ? " (the file has no header line; give --header if its "
                                        "first line names the columns)"
                                      : namesFound(names)));
    if (named.size() > 1)
      throw UsageError("--columns: '" + column + "' names columns " + numberList(named) +
                       "; give the one meant by its number");
    indices.push_back(named.front());
  }
  return indices;
}

std::vector<std::string> splitColumnList(const std::string& text) {
  std::vector<std::string> columns;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // At the last entry comma is npos, and substr() cuts the oversized length to what is left.
    // Empty entries are kept, so an empty text gives one empty name.
    columns.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return columns;
    start = comma + 1;
  }
}

std::string delimiterName(char delimiter) {
  if (delimiter == '\t') return "tab";
  if (delimiter == ' ') return "space";
  return std::string("'") + delimiter + "'";
}

std::optional<char> thousandsFromName(std::string_view name) {
  // The result is the character itself; a name not listed, the empty one included, gives nullopt.
  if (name == "," || name == "." || name == "'" || name == "_") return name[0];
  if (name == "space" || name == " ") return ' ';
  return std::nullopt;
}

std::optional<char> delimiterFromName(std::string_view name) {
  // Tab and space can be given as words or as the character itself, and delimiterName() gives the
  // same words back.
  if (name == "," || name == ";" || name == "|") return name[0];
  if (name == "tab" || name == "\t") return '\t';
  if (name == "space" || name == " ") return ' ';
  return std::nullopt;
}

}  // namespace plenvask::sim
