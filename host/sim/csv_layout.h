// How the fields of a text signal are laid out: the separator, decimal
// commas, a header line and the columns taken as the data input.
#ifndef PLENVASK_SIM_CSV_LAYOUT_H
#define PLENVASK_SIM_CSV_LAYOUT_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenvask::sim {

class LineSource;

struct TextLayout {
  // The only separator (',', ';', '|', '\t' or ' '); none: commas and/or
  // blanks, as plain signal files have them.
  std::optional<char> delimiter;
  bool decimalComma = false;  // "1,5" is 1.5; needs a delimiter other than ','
  bool header = false;        // the first data line names the columns
  // The columns that make the data input, in order: 1-based numbers or header
  // names. Empty: every column.
  std::vector<std::string> columns;
};

// Splits a line into its fields, which refer into line. With a delimiter,
// fields are trimmed of blanks and an empty field is an InputError naming its
// column; without one, commas and/or blanks separate, a comma standing
// between two values. A field may be double-quoted, separators and all; the
// field is then what stands between the quotes.
void splitFields(std::string_view line, const TextLayout& layout, const LineSource& source,
                 std::vector<std::string_view>& fields);

// The text of a field as a number in C notation: decimal commas become
// points. Returns field itself when nothing changes.
std::string_view numberText(std::string_view field, const TextLayout& layout, std::string& store);

// The 0-based indices of the listed columns among names (the header's, or
// empty without a header) of a table count columns wide. Throws UsageError
// for a column that is not there.
std::vector<size_t> resolveColumns(const std::vector<std::string>& columns,
                                   const std::vector<std::string>& names, size_t count);

// "--columns 2,3" and "--columns voltage,current": the list as given.
std::vector<std::string> splitColumnList(const std::string& text);

// The delimiter an option names: , ; | tab space.
std::optional<char> delimiterFromName(std::string_view name);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_CSV_LAYOUT_H
