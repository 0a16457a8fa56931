// The data input read from a text table: one step per line, optionally with
// a header line, a delimiter, decimal commas and a choice of columns.
#ifndef PLENVASK_SIM_TABLE_READER_H
#define PLENVASK_SIM_TABLE_READER_H

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/csv_layout.h"
#include "sim/data_source.h"
#include "sim/signal_file.h"

namespace plenvask::sim {

class TableReader : public DataSource {
 public:
  // width 0: the first data line (or the column list) sets it. fileBytes:
  // the size of the file, to tell how much is read.
  TableReader(std::istream& in, std::string name, ElementFormat format, size_t width,
              TextLayout layout, std::optional<uint64_t> fileBytes = std::nullopt);
  // Reads the header and first data line ahead; nullopt when the width is
  // open and the file has no data line. Throws UsageError for a column list
  // that does not fit.
  std::optional<size_t> width();
  // The names of the header line; empty without one.
  const std::vector<std::string>& names() const { return names_; }
  bool next(std::vector<double>& parts) override;
  std::optional<double> fractionRead() override;

 private:
  void prepare();
  bool isNumber(std::string_view field);
  // Whether the first line, none of whose fields is a number, names the
  // columns; throws InputError for a line that mixes names and numbers.
  bool takeAsHeader();
  bool parsePlainLine(std::vector<double>& parts);
  void parseFields(std::vector<double>& parts);
  void parseValue(std::string_view field, size_t column, std::vector<double>& parts);
  std::string countHint(size_t found, size_t expected) const;

  std::istream& in_;
  LineSource source_;
  ElementFormat format_;
  size_t width_;
  TextLayout layout_;
  std::optional<uint64_t> fileBytes_;
  bool prepared_ = false, pending_ = false;
  std::vector<std::string> names_;
  std::vector<size_t> indices_;  // the columns taken, when listed
  size_t lineFields_ = 0;        // fields every data line holds
  std::string line_, numberStore_;
  std::vector<std::string_view> fields_;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_TABLE_READER_H
