// Text tables read step by step: the first lines set the columns, and each
// data line after them goes through the table's line parser.
#include "sim/input/table_reader.h"

#include <algorithm>
#include <cstring>

#include "sim/base/errors.h"
#include "sim/base/input_names.h"
#include "sim/base/time_stamps.h"
#include "sim/input/value_words.h"

namespace plenvask::sim {

namespace {

constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

// Skips a UTF-8 byte-order mark at the start of the stream.
void skipByteOrderMark(std::istream& in) {
  if (in.peek() != static_cast<unsigned char>(BYTE_ORDER_MARK[0])) return;
  char lead[3] = {};
  in.read(lead, 3);
  if (in.gcount() == 3 && std::memcmp(lead, BYTE_ORDER_MARK, 3) == 0) return;
  in.clear();
  for (std::streamsize i = in.gcount(); i-- > 0;) in.putback(lead[i]);
}

}  // namespace

TableReader::TableReader(std::istream& in, std::string name, ElementFormat format, size_t width,
                         TextLayout layout, std::optional<uint64_t> fileBytes)
    : in_(in),
      source_(in, std::move(name)),
      format_(format),
      layout_(std::move(layout)),
      fileBytes_(fileBytes) {
  columns_.width = width;
  skipByteOrderMark(in_);
}

std::string TableReader::at(long line, const std::string& text) const {
  return source_.name() + ":" + std::to_string(line) + ": " + text;
}

TableReader::FirstLine TableReader::scanFirstLine() {
  FirstLine first;
  FieldCursor cursor(line_, layout_, source_.place());
  for (std::string_view field; cursor.next(field);) {
    // A time stamp is neither name nor number.
    if (layout_.timeColumn && cursor.count() == 1) continue;
    if (mayNameAColumn(field))
      ++first.names;
    else if (!field.empty())
      ++first.numberShaped;
  }
  first.fields = cursor.count();
  return first;
}

// A line of names, where an empty field names nothing (as an index column
// a table was written with).
bool TableReader::takeAsHeader(const FirstLine& first) const {
  if (layout_.header) return true;
  if (first.names > 0 && first.numberShaped > 0)
    throw InputError(source_.where(
        "the first line holds both names and numbers; give --header if it names the columns, "
        "or start it with '#' to skip it"));
  return first.names > 0 && first.numberShaped == 0;
}

size_t TableReader::readNames() {
  FieldCursor cursor(line_, layout_, source_.place());
  for (std::string_view field; cursor.next(field);) columns_.names.push_back(unescapedField(field));
  return cursor.count();
}

std::vector<size_t> TableReader::stateColumns() const {
  const size_t first = layout_.timeColumn ? 1 : 0;
  const std::vector<std::string>& names = columns_.names;
  const std::vector<std::string> present(names.begin() + std::min(first, names.size()),
                                         names.end());
  std::vector<size_t> indices = columnsByName(layout_.stateColumns, present,
                                              layout_.stateName + ": the state was saved with");
  for (size_t& index : indices) index += first;
  return indices;
}

void TableReader::resolveWidth(size_t columns) {
  size_t& width = columns_.width;
  std::vector<size_t>& indices = columns_.indices;
  const bool byName =
      layout_.columns.empty() && !layout_.stateColumns.empty() && !columns_.names.empty();
  if (layout_.columns.empty() && !layout_.timeColumn && !byName) {
    if (width == 0) width = columns;
    columns_.lineFields = width;
    return;
  }
  if (layout_.timeColumn && columns < 2)
    throw InputError(at(columns_.firstLine,
                        "--time-column: the line has no column beside its time "
                        "stamp" +
                            delimiterHint(line_, layout_, source_.place())));
  if (byName) {
    indices = stateColumns();
  } else if (layout_.columns.empty()) {
    for (size_t column = 1; column < columns; ++column) indices.push_back(column);
  } else {
    try {
      indices = resolveColumns(layout_.columns, columns_.names, columns);
    } catch (const UsageError& error) {
      throw UsageError(error.what() + delimiterHint(line_, layout_, source_.place()));
    }
    if (layout_.timeColumn && std::find(indices.begin(), indices.end(), 0) != indices.end())
      throw UsageError("--columns: column 1 holds the time stamps of --time-column");
  }
  if (width != 0 && width != indices.size())
    throw UsageError("--dims gives " + std::to_string(width) + " elements, " +
                     (layout_.columns.empty() ? "the file has " : "--columns takes ") +
                     std::to_string(indices.size()) + " columns" +
                     (layout_.columns.empty() ? " beside the time column" : ""));
  width = indices.size();
  columns_.lineFields = columns;
}

void TableReader::prepare() {
  if (prepared_) return;
  prepared_ = true;
  if (source_.next(line_)) {
    columns_.firstLine = source_.lineNumber();
    // A time stamp may hold a blank: between commas it stays one field.
    if (layout_.timeColumn && !layout_.delimiter && line_.find(',') != std::string::npos)
      layout_.delimiter = ',';
    const FirstLine first = layout_.header || values_ ? FirstLine{} : scanFirstLine();
    const bool header = !values_ && takeAsHeader(first);
    resolveWidth(header ? readNames() : first.fields);
    if (header) {
      if (!layout_.header)
        warnings_.push_back(
            source_.where("took the first line as the column names (give --header to say so)"));
      if (!source_.next(line_))
        throw InputError(at(columns_.firstLine, "no data line after the header"));
    }
    pending_ = true;
  }
  parser_.emplace(source_.name(), format_, layout_, columns_, values_);
}

std::vector<std::string> TableReader::dataNames() const {
  const std::vector<std::string>& names = columns_.names;
  if (names.empty()) return {};
  if (columns_.indices.empty()) return names;
  std::vector<std::string> taken;
  for (size_t index : columns_.indices) taken.push_back(index < names.size() ? names[index] : "");
  return taken;
}

std::string TableReader::timeName() const {
  return layout_.timeColumn && !columns_.names.empty() ? columns_.names.front() : "";
}

std::optional<size_t> TableReader::width() {
  prepare();
  if (columns_.width == 0) return std::nullopt;
  return columns_.width;
}

bool TableReader::next(std::vector<double>& parts) {
  prepare();
  if (pending_) {
    pending_ = false;
  } else if (!source_.next(line_)) {
    // The last line's storage is not kept for a line that never comes.
    line_ = {};
    source_.release();
    return false;
  }
  parser_->parse(line_, source_.lineNumber(), parts);
  if (layout_.timeStamps) layout_.timeStamps->push(parser_->stamp());
  return true;
}

TableReader::Rest TableReader::rest() const {
  if (!pending_) return {{}, source_.lineNumber() + 1, source_.taken()};
  const std::string_view held = source_.heldFrom(line_);
  return {held, source_.lineNumber(), source_.taken() - held.size()};
}

std::string TableReader::elementColumn(size_t element) const {
  return parser_ ? parser_->elementColumn(element) : "";
}

std::optional<double> TableReader::fractionRead() {
  if (!fileBytes_ || *fileBytes_ == 0) return std::nullopt;
  const double read = static_cast<double>(source_.consumed()) / static_cast<double>(*fileBytes_);
  return std::min(read, 1.0);
}

}  // namespace plenvask::sim
