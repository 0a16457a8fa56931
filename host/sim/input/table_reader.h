// The data input read from a text table: one step per line, optionally with
// a header line, a delimiter, decimal commas and a choice of columns.
#ifndef PLENVASK_SIM_INPUT_TABLE_READER_H
#define PLENVASK_SIM_INPUT_TABLE_READER_H

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/input/csv_layout.h"
#include "sim/input/data_source.h"
#include "sim/input/signal_file.h"

namespace plenvask::sim {

// The first data line names the columns with layout.header, or when every
// field of it may name a column (see mayNameAColumn); a line that mixes such
// fields with numbers is refused, and any other line is data.
class TableReader : public DataSource {
 public:
  // width 0: the first data line (or the column list) sets it. fileBytes:
  // the size of the file, to tell how much is read.
  TableReader(std::istream& in, std::string name, ElementFormat format, size_t width,
              TextLayout layout, std::optional<uint64_t> fileBytes = std::nullopt);
  // Reads the header and first data line ahead; nullopt when the width is
  // open and the file has no data line. Throws UsageError for a column list
  // that does not fit, InputError for a header with no data line after it.
  std::optional<size_t> width();
  // The names of the header line; empty without one.
  const std::vector<std::string>& names() const { return names_; }
  // The names of the data input's columns, in its order, and of the time
  // column; empty without a header.
  std::vector<std::string> dataNames() const;
  std::string timeName() const;
  // What to tell the user once width() has read the first lines: that the
  // first line was taken as the column names without layout.header.
  const std::vector<std::string>& warnings() const { return warnings_; }
  bool next(std::vector<double>& parts) override;
  std::optional<double> fractionRead() override;
  // Reads the table as plain values, one per line, as a reset input's: no
  // first line names columns, and messages name no value by its place.
  // Before the first line is read.
  void readAsValues() { values_ = true; }
  // The line number of the last line read.
  long lineNumber() const { return source_.lineNumber(); }

 private:
  // How the fields of the first line read.
  struct FirstLine {
    size_t fields = 0, names = 0, numberShaped = 0;
  };
  // A field that failed to parse, at its place among the parts.
  struct BadValue {
    size_t position = 0, column = 0;
    std::string_view field;
  };
  void prepare();
  FirstLine scanFirstLine();
  bool takeAsHeader(const FirstLine& first) const;
  size_t readNames();
  void resolveWidth(size_t columns);
  // The header's columns of layout.stateColumns' names, in their order.
  std::vector<size_t> stateColumns() const;
  void parseLine(std::vector<double>& parts);
  bool parsePlainLine(std::vector<double>& parts);
  void parseFields(std::vector<double>& parts);
  bool parseValue(std::string_view field, bool quoted, double* into);
  std::string valueError(const BadValue& bad);
  std::string shapeHint(const BadValue& bad);
  std::string timeStampHint();
  std::string delimiterHint() const;
  bool roundsToZero(std::string_view text, double value) const;
  bool lineHoldsANumber();
  std::string countHint(size_t found, size_t expected);
  std::string at(long line, const std::string& text) const;

  std::istream& in_;
  LineSource source_;
  ElementFormat format_;
  size_t width_;
  TextLayout layout_;
  std::optional<uint64_t> fileBytes_;
  bool prepared_ = false, pending_ = false, values_ = false;
  long firstLine_ = 0;  // the first data line's number
  std::vector<std::string> names_, warnings_;
  std::vector<size_t> indices_;  // the columns taken, when listed
  // (column, position among the parts' elements) of each listed column, by
  // column, so that a line is parsed in one pass over its fields.
  std::vector<std::pair<size_t, size_t>> targets_;
  size_t lineFields_ = 0;  // fields every data line holds
  std::string_view line_;  // the line read last, in the line source's storage
  std::string numberStore_;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_TABLE_READER_H
