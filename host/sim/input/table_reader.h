// The data input read from a text table: one step per line, optionally with
// a header line, a delimiter, decimal commas, thousands separators, missing
// values and a choice of columns.
#ifndef PLENVASK_SIM_INPUT_TABLE_READER_H
#define PLENVASK_SIM_INPUT_TABLE_READER_H

#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/input/csv_layout.h"
#include "sim/input/data_source.h"
#include "sim/input/signal_file.h"
#include "sim/input/table_line_parser.h"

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
  const std::vector<std::string>& names() const { return columns_.names; }
  // The names of the data input's columns, in its order, and of the time
  // column; empty without a header.
  std::vector<std::string> dataNames() const;
  std::string timeName() const;
  // What to tell the user once width() has read the first lines: that the
  // first line was taken as the column names without layout.header.
  const std::vector<std::string>& warnings() const { return warnings_; }
  bool next(std::vector<double>& parts) override;
  std::optional<double> fractionRead() override;
  std::string elementColumn(size_t element) const override;
  // Reads the table as plain values, one per line, as a reset input's: no
  // first line names columns, and messages name no value by its place.
  // Before the first line is read.
  void readAsValues() { values_ = true; }
  // The line number of the last line read.
  long lineNumber() const { return source_.lineNumber(); }

  // Where another reader takes the data lines over, once width() has read
  // the first lines and before next(): the bytes held from the next data
  // line on (valid until this reader reads again), the number of their
  // first line and their offset in the stream, whose bytes follow them.
  struct Rest {
    std::string_view held;
    long firstLine = 0;
    uint64_t offset = 0;
  };
  Rest rest() const;
  std::istream& stream() { return in_; }
  const ElementFormat& format() const { return format_; }
  // The parser of the data lines, once width() has read the first lines.
  const TableLineParser& lineParser() const { return *parser_; }
  // Where the data lines' time stamps go; null where none are kept.
  const std::shared_ptr<TimeStamps>& timeStamps() const { return layout_.timeStamps; }

 private:
  // How the fields of the first line read.
  struct FirstLine {
    size_t fields = 0, names = 0, numberShaped = 0;
  };
  void prepare();
  FirstLine scanFirstLine();
  bool takeAsHeader(const FirstLine& first) const;
  size_t readNames();
  void resolveWidth(size_t columns);
  // The header's columns of layout.stateColumns' names, in their order.
  std::vector<size_t> stateColumns() const;
  std::string at(long line, const std::string& text) const;

  std::istream& in_;
  LineSource source_;
  ElementFormat format_;
  TextLayout layout_;
  std::optional<uint64_t> fileBytes_;
  bool prepared_ = false, pending_ = false, values_ = false;
  TableColumns columns_;
  std::vector<std::string> warnings_;
  std::optional<TableLineParser> parser_;
  std::string_view line_;  // the line read last, in the line source's storage
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_TABLE_READER_H
