// How the fields of a text signal are laid out: the separator, decimal
// commas and thousands separators, empty cells, a header line and the
// columns taken as the data input.
#ifndef PLENVASK_SIM_INPUT_CSV_LAYOUT_H
#define PLENVASK_SIM_INPUT_CSV_LAYOUT_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/input/signal_file.h"

namespace plenvask::sim {

class TimeStamps;

struct TextLayout {
  // The only separator (',', ';', '|', '\t' or ' '); none: commas and/or
  // blanks, as plain signal files have them.
  std::optional<char> delimiter;
  // "1,5" is 1.5; needs a delimiter, and with ',' only a quoted "1,5" holds
  // one.
  bool decimalComma = false;
  // A number's integer digits may be grouped by threes with this character
  // ("1,234,567" with ','); none: no grouping.
  std::optional<char> thousands;
  // An empty cell of a column taken is NaN; otherwise it is refused.
  bool missingNaN = false;
  bool header = false;  // the first data line names the columns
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
// line costs no storage per field. The delimiter separates, or without one
// a comma in a line that holds one outside quotes (so that blanks inside a
// field, "Adj. Close", are part of it), else blanks. Between delimiters a
// field is trimmed of blanks and may be empty (a missing value). A field
// may be double-quoted, separators and all; the field is then what stands
// between the quotes, its doubled quotes still doubled. A malformed line is
// refused (InputError naming the place) when the field where it goes wrong
// is asked for, so a reader that takes every field sees every refusal in
// the line's order.
class FieldCursor {
 public:
  FieldCursor(std::string_view line, const TextLayout& layout, LinePlace place);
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
  LinePlace place_;
  size_t at_ = 0, count_ = 0;
  bool done_ = false;
  bool quoted_ = false;
};

// Whether a line without a delimiter given is split at its commas: it holds
// one outside double quotes.
bool splitsAtCommas(std::string_view line);

// A field's text with its doubled quotes made single: a name or a time stamp.
std::string unescapedField(std::string_view field);

// The text of a field as a number in C notation: decimal commas become
// points, and thousands separators between groups of three integer digits
// are dropped. Returns field itself when nothing changes, or when its
// thousands separators do not stand between such groups.
std::string_view numberText(std::string_view field, const TextLayout& layout, std::string& store);
// Whether text holds separator, and only between groups of three integer
// digits ("1,234", "-12,345,678.5" for ',').
bool groupsThousands(std::string_view text, char separator);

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
// The thousands separator --thousands names: , . ' _ space.
std::optional<char> thousandsFromName(std::string_view name);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_CSV_LAYOUT_H
