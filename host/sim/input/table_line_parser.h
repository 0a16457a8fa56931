// One data line of a text table parsed into a step's parts, once the
// table's first lines have set its columns: the same parsing, and the same
// messages, wherever a line is parsed (on the reader's thread or on one of
// several that parse a file's pieces).
#ifndef PLENVASK_SIM_INPUT_TABLE_LINE_PARSER_H
#define PLENVASK_SIM_INPUT_TABLE_LINE_PARSER_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/input/csv_layout.h"
#include "sim/input/signal_file.h"

namespace plenvask::sim {

// What a table's first lines set for every data line.
struct TableColumns {
  size_t width = 0;       // elements of a step
  size_t lineFields = 0;  // fields every data line holds
  // The columns that make a step, in its order, when not all do: those of
  // --columns, or all but a time column. Empty: the first width columns.
  std::vector<size_t> indices;
  std::vector<std::string> names;  // the header's; empty without one
  long firstLine = 0;              // the number of the table's first line
};

// Copyable, so that each thread that parses lines has its own.
class TableLineParser {
 public:
  // name: the file in messages. values: the lines are a reset file's plain
  // values, whose messages name no value by its place.
  TableLineParser(std::string name, ElementFormat format, TextLayout layout, TableColumns columns,
                  bool values);

  // The parts of line, line lineNumber of the file. Throws InputError
  // "NAME:LINE: ..." for a malformed line, with the likeliest way out.
  void parse(std::string_view line, long lineNumber, std::vector<double>& parts);
  // The time stamp of the line parsed last, its doubled quotes made single,
  // when the layout's time stamps are kept.
  const std::string& stamp() const { return stamp_; }
  // "column 3 ('current')": the file's column of a step's element (0-based).
  std::string elementColumn(size_t element) const;

 private:
  // A field that failed to parse (or is empty), at its place among the parts.
  struct BadValue {
    size_t position = 0, column = 0;
    std::string_view field;
  };
  LinePlace place() const { return {name_, lineNumber_}; }
  void parseFields(std::vector<double>& parts);
  bool parseValue(std::string_view field, double* into);
  std::string columnName(size_t column) const;
  std::string valueError(const BadValue& bad);
  std::string emptyCellError(const BadValue& bad) const;
  std::string shapeHint(const BadValue& bad);
  std::string separatorHint(std::string_view field) const;
  std::string timeStampHint();
  bool roundsToZero(std::string_view text, double value) const;
  bool lineHoldsANumber();
  std::string countHint(size_t found, size_t expected);

  std::string name_;
  ElementFormat format_;
  TextLayout layout_;
  TableColumns columns_;
  bool values_;
  bool keepStamps_;
  bool plain_;  // every line may be a plain line of numbers
  // (column, position among the parts' elements) of each listed column, by
  // column, so that a line is parsed in one pass over its fields.
  std::vector<std::pair<size_t, size_t>> targets_;
  std::string_view line_;  // the line being parsed, and its number
  long lineNumber_ = 0;
  std::string numberStore_, stamp_;
};

// " (the line holds ';': give --delimiter ';', which splits it into 'a',
// 'b')" for a line without a delimiter given that holds another separator;
// else "".
std::string delimiterHint(std::string_view line, const TextLayout& layout, const LinePlace& place);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_TABLE_LINE_PARSER_H
