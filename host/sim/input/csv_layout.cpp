// Fields of text signal lines, split as the layout says; the column list of
// --columns resolved against the header.
#include "sim/input/csv_layout.h"

#include <charconv>

#include "sim/base/errors.h"
#include "sim/input/signal_file.h"

namespace plenvask::sim {

namespace {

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
        if (at + 1 < line.size() && line[at + 1] == '"')
          ++at;
        else
          return at + 1;
      }
    return at;
  }
  while (at < line.size() && !isSeparator(line[at])) ++at;
  return at;
}

std::string_view unquoted(std::string_view field) {
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
    return field.substr(1, field.size() - 2);
  return field;
}

// The 0-based indices of the columns that bear name.
std::vector<size_t> columnsNamed(const std::vector<std::string>& names, const std::string& name) {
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

bool FieldCursor::next(std::string_view& field) {
  if (done_) return false;
  const bool found = delimiter_ ? nextDelimited(field) : nextSeparated(field);
  if (found) ++count_;
  return found;
}

bool FieldCursor::nextDelimited(std::string_view& field) {
  const char delimiter = *delimiter_;
  const bool blankDelimiter = delimiter == ' ' || delimiter == '\t';
  auto isPadding = [&](char c) { return isBlank(c) && c != delimiter; };
  while (at_ < line_.size() && isPadding(line_[at_])) ++at_;
  const size_t end = fieldEnd(line_, at_, [&](char c) { return c == delimiter; });
  field = line_.substr(at_, end - at_);
  while (!field.empty() && isPadding(field.back())) field.remove_suffix(1);
  quoted_ = !field.empty() && field.front() == '"';
  if (field.empty())
    throw InputError(source_.where("column " + std::to_string(count_ + 1) + " is empty" +
                                   (blankDelimiter ? " (the delimiter is one character)" : "")));
  field = unquoted(field);
  at_ = end;
  while (at_ < line_.size() && isPadding(line_[at_])) ++at_;
  if (at_ >= line_.size()) {
    done_ = true;
  } else if (line_[at_] != delimiter) {
    throw InputError(source_.where("column " + std::to_string(count_ + 1) +
                                   ": expected the delimiter after the closing quote"));
  } else {
    ++at_;
  }
  return true;
}

bool FieldCursor::nextSeparated(std::string_view& field) {
  while (at_ < line_.size()) {
    const char c = line_[at_];
    if (isBlank(c)) {
      ++at_;
    } else if (c == ',') {
      if (commaPending_) throw InputError(source_.where("expected a value before ','"));
      commaPending_ = sawComma_ = true;
      ++at_;
    } else {
      const size_t end = fieldEnd(line_, at_, [](char d) { return isBlank(d) || d == ','; });
      quoted_ = c == '"';
      field = unquoted(line_.substr(at_, end - at_));
      at_ = end;
      commaPending_ = false;
      return true;
    }
  }
  done_ = true;
  if (sawComma_ && commaPending_) throw InputError(source_.where("expected a value after ','"));
  return false;
}

std::string_view numberText(std::string_view field, const TextLayout& layout, std::string& store) {
  if (!layout.decimalComma || field.find(',') == std::string_view::npos) return field;
  store.assign(field);
  for (char& c : store)
    if (c == ',') c = '.';
  return store;
}

std::string_view quotedNumberText(std::string_view field, const TextLayout& layout,
                                  std::string& store) {
  const size_t comma = field.find(',');
  if (layout.decimalComma || comma == std::string_view::npos ||
      field.find_first_of(",.", comma + 1) != std::string_view::npos ||
      field.find('.') != std::string_view::npos || comma == 0 || comma + 1 == field.size() ||
      !isDigitChar(field[comma - 1]) || !isDigitChar(field[comma + 1]))
    return numberText(field, layout, store);
  store.assign(field);
  store[comma] = '.';
  return store;
}

std::vector<size_t> resolveColumns(const std::vector<std::string>& columns,
                                   const std::vector<std::string>& names, size_t count) {
  std::vector<size_t> indices;
  for (const std::string& column : columns) {
    size_t number = 0;
    const char* last = column.data() + column.size();
    const std::from_chars_result result = std::from_chars(column.data(), last, number);
    if (result.ec == std::errc{} && result.ptr == last) {
      if (number < 1 || number > count)
        throw UsageError("--columns: column " + column + " is not there: the file has " +
                         std::to_string(count) + " column" + (count == 1 ? "" : "s"));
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

std::optional<char> delimiterFromName(std::string_view name) {
  if (name == "," || name == ";" || name == "|") return name[0];
  if (name == "tab" || name == "\t") return '\t';
  if (name == "space" || name == " ") return ' ';
  return std::nullopt;
}

}  // namespace plenvask::sim
