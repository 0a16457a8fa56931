// How the fields of a text signal are laid out: the separator, decimal
// commas, a header line and the columns taken as the data input.
#ifndef PLENVASK_SIM_INPUT_CSV_LAYOUT_H
#define PLENVASK_SIM_INPUT_CSV_LAYOUT_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenvask::sim {

class LineSource;
class TimeStamps;

struct TextLayout {
  // The only separator (',', ';', '|', '\t' or ' '); none: commas and/or
  // blanks, as plain signal files have them.
  std::optional<char> delimiter;
  bool decimalComma = false;  // "1,5" is 1.5; needs a delimiter other than ','
  bool header = false;        // the first data line names the columns
  // The columns that make the data input, in order: 1-based numbers or header
  // names. Empty: every column (but a time column).
  std::vector<std::string> columns;
  // The first column holds each line's time stamp, which is no data: it goes
  // to timeStamps, for the CSV output (null: it is dropped).
  bool timeColumn = false;
  std::shared_ptr<TimeStamps> timeStamps;
  // A continued run's column names, as its state (stateName in messages)
  // saved them: without columns, a header's columns of these names are
  // taken in this order (InputError naming both lists when one is not
  // there); a file without a header goes by the columns' places.
  std::vector<std::string> stateColumns;
  std::string stateName;
};

// The fields of a line one by one, each referring into the line, so that a
// line costs no storage per field. With a delimiter, fields are trimmed of
// blanks and an empty field is an InputError naming its column; without one,
// commas and/or blanks separate, a comma standing between two values. A
// field may be double-quoted, separators and all; the field is then what
// stands between the quotes. A malformed line is refused (InputError with
// source's file and line) when the field where it goes wrong is asked for,
// so a reader that takes every field sees every refusal in the line's order.
class FieldCursor {
 public:
  FieldCursor(std::string_view line, const TextLayout& layout, const LineSource& source)
      : line_(line), delimiter_(layout.delimiter), source_(source) {}
  // The next field; false after the last.
  bool next(std::string_view& field);
  // Fields given so far.
  size_t count() const { return count_; }
  // Whether the last field given stood between quotes.
  bool quoted() const { return quoted_; }

 private:
  bool nextDelimited(std::string_view& field);
  bool nextSeparated(std::string_view& field);

  std::string_view line_;
  std::optional<char> delimiter_;
  const LineSource& source_;
  size_t at_ = 0, count_ = 0;
  bool done_ = false;
  bool commaPending_ = true;  // the start of the line acts like a comma before the first value
  bool sawComma_ = false;
  bool quoted_ = false;
};

// The text of a field as a number in C notation: decimal commas become
// points. Returns field itself when nothing changes.
std::string_view numberText(std::string_view field, const TextLayout& layout, std::string& store);
// The same for a field that stood between quotes, where a single comma
// among digits can only be a decimal comma ("19,60") whatever the layout.
std::string_view quotedNumberText(std::string_view field, const TextLayout& layout,
                                  std::string& store);

// The 0-based indices of the listed columns among names (the header's, or
// empty without a header) of a table count columns wide. Throws UsageError
// for a column that is not there, naming the columns there are.
std::vector<size_t> resolveColumns(const std::vector<std::string>& columns,
                                   const std::vector<std::string>& names, size_t count);

// "--columns 2,3" and "--columns voltage,current": the list as given.
std::vector<std::string> splitColumnList(const std::string& text);

// The delimiter an option names: , ; | tab space.
std::optional<char> delimiterFromName(std::string_view name);
// How --delimiter names it: "';'", "tab".
std::string delimiterName(char delimiter);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_CSV_LAYOUT_H
