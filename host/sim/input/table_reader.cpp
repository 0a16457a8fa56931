// Text tables read step by step. A line of plain numbers separated by commas
// or blanks is parsed straight from the line; any other line goes through
// the field cursor, which also gives the messages for malformed lines. No
// line keeps anything per field but the parts of its values.
#include "sim/input/table_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/number_text.h"
#include "sim/base/quoted_value.h"
#include "sim/base/time_stamps.h"
#include "sim/input/plain_numbers.h"
#include "sim/input/value_words.h"

namespace plenvask::sim {

namespace {

constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
// The fields a hint lists of a line split at another separator.
constexpr size_t FIELDS_LISTED = 4;

// Skips a UTF-8 byte-order mark at the start of the stream.
void skipByteOrderMark(std::istream& in) {
  if (in.peek() != static_cast<unsigned char>(BYTE_ORDER_MARK[0])) return;
  char lead[3] = {};
  in.read(lead, 3);
  if (in.gcount() == 3 && std::memcmp(lead, BYTE_ORDER_MARK, 3) == 0) return;
  in.clear();
  for (std::streamsize i = in.gcount(); i-- > 0;) in.putback(lead[i]);
}

std::string headerName(std::string_view field) {
  std::string name;
  for (size_t i = 0; i < field.size(); ++i) {
    name += field[i];
    if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"') ++i;
  }
  return name;
}

}  // namespace

TableReader::TableReader(std::istream& in, std::string name, ElementFormat format, size_t width,
                         TextLayout layout, std::optional<uint64_t> fileBytes)
    : in_(in),
      source_(in, std::move(name)),
      format_(format),
      width_(width),
      layout_(std::move(layout)),
      fileBytes_(fileBytes) {
  skipByteOrderMark(in_);
}

std::string TableReader::at(long line, const std::string& text) const {
  return source_.name() + ":" + std::to_string(line) + ": " + text;
}

TableReader::FirstLine TableReader::scanFirstLine() {
  FirstLine first;
  FieldCursor cursor(line_, layout_, source_);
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

bool TableReader::takeAsHeader(const FirstLine& first) const {
  if (layout_.header) return true;
  if (first.names > 0 && first.numberShaped > 0)
    throw InputError(source_.where(
        "the first line holds both names and numbers; give --header if it names the columns, "
        "or start it with '#' to skip it"));
  return first.names > 0 && first.names + (layout_.timeColumn ? 1 : 0) == first.fields;
}

size_t TableReader::readNames() {
  FieldCursor cursor(line_, layout_, source_);
  for (std::string_view field; cursor.next(field);) names_.push_back(headerName(field));
  return cursor.count();
}

void TableReader::resolveWidth(size_t columns) {
  if (layout_.columns.empty() && !layout_.timeColumn) {
    if (width_ == 0) width_ = columns;
    lineFields_ = width_;
    return;
  }
  if (layout_.timeColumn && columns < 2)
    throw InputError(at(firstLine_,
                        "--time-column: the line has no column beside its time "
                        "stamp" +
                            delimiterHint()));
  if (layout_.columns.empty()) {
    for (size_t column = 1; column < columns; ++column) indices_.push_back(column);
  } else {
    try {
      indices_ = resolveColumns(layout_.columns, names_, columns);
    } catch (const UsageError& error) {
      throw UsageError(error.what() + delimiterHint());
    }
    if (layout_.timeColumn && std::find(indices_.begin(), indices_.end(), 0) != indices_.end())
      throw UsageError("--columns: column 1 holds the time stamps of --time-column");
  }
  if (width_ != 0 && width_ != indices_.size())
    throw UsageError("--dims gives " + std::to_string(width_) + " elements, " +
                     (layout_.columns.empty() ? "the file has " : "--columns takes ") +
                     std::to_string(indices_.size()) + " columns" +
                     (layout_.columns.empty() ? " beside the time column" : ""));
  width_ = indices_.size();
  lineFields_ = columns;
  for (size_t position = 0; position < indices_.size(); ++position)
    targets_.emplace_back(indices_[position], position);
  std::sort(targets_.begin(), targets_.end());
}

void TableReader::prepare() {
  if (prepared_) return;
  prepared_ = true;
  if (!source_.next(line_)) return;
  firstLine_ = source_.lineNumber();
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
    if (!source_.next(line_)) throw InputError(at(firstLine_, "no data line after the header"));
  }
  pending_ = true;
}

std::vector<std::string> TableReader::dataNames() const {
  if (names_.empty()) return {};
  if (indices_.empty()) return names_;
  std::vector<std::string> names;
  for (size_t index : indices_) names.push_back(index < names_.size() ? names_[index] : "");
  return names;
}

std::string TableReader::timeName() const {
  return layout_.timeColumn && !names_.empty() ? names_.front() : "";
}

std::optional<size_t> TableReader::width() {
  prepare();
  if (width_ == 0) return std::nullopt;
  return width_;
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
  parseLine(parts);
  return true;
}

void TableReader::parseLine(std::vector<double>& parts) {
  if (!parsePlainLine(parts)) parseFields(parts);
}

bool TableReader::parsePlainLine(std::vector<double>& parts) {
  if (layout_.delimiter || layout_.decimalComma || !indices_.empty() || format_.complex)
    return false;
  if (format_.dataType == DTYPE_DOUBLE) return parsePlainDoubles(line_, width_, parts);
  if (format_.dataType == DTYPE_SINGLE) return parsePlainFloats(line_, width_, parts);
  return false;
}

std::string TableReader::countHint(size_t found, size_t expected) {
  // A time stamp with a blank in it splits into two fields.
  if (!layout_.timeColumn && !values_) {
    FieldCursor cursor(line_, layout_, source_);
    std::string_view first;
    if (cursor.next(first) && looksLikeATimeStamp(first)) return timeStampHint();
  }
  // A decimal comma stands between two digits, as in 1,5.
  bool digitComma = false;
  for (size_t i = 1; i + 1 < line_.size() && !digitComma; ++i)
    digitComma = line_[i] == ',' && std::isdigit(static_cast<unsigned char>(line_[i - 1])) &&
                 std::isdigit(static_cast<unsigned char>(line_[i + 1]));
  if (!digitComma || layout_.decimalComma || (found != 2 * expected && 2 * found != expected))
    return "";
  return " (if ',' is a decimal comma here, give --decimal-comma with --delimiter ';', tab or "
         "space)";
}

// Every field is split before any error of a value is told, and a count
// that differs before the first bad value in the parts' order.
void TableReader::parseFields(std::vector<double>& parts) {
  const size_t stride = format_.complex ? 2 : 1;
  // A line too short for a delimiter between every two of its fields has
  // too few of them: only counted, it takes no storage of a step's size.
  const bool holds = line_.size() + 1 >= lineFields_;
  if (holds) parts.resize(width_ * stride);
  FieldCursor cursor(line_, layout_, source_);
  std::optional<BadValue> bad;
  size_t target = 0;
  for (std::string_view field; cursor.next(field);) {
    const size_t column = cursor.count() - 1;
    if (column == 0 && layout_.timeStamps) layout_.timeStamps->push(field);
    if (!holds) continue;
    if (indices_.empty()) {
      if (column < width_ && !bad && !parseValue(field, cursor.quoted(), &parts[column * stride]))
        bad = BadValue{column, column, field};
      continue;
    }
    for (; target < targets_.size() && targets_[target].first == column; ++target) {
      const size_t position = targets_[target].second;
      if ((!bad || position < bad->position) &&
          !parseValue(field, cursor.quoted(), &parts[position * stride]))
        bad = BadValue{position, column, field};
    }
  }
  const size_t found = cursor.count();
  if (found != lineFields_)
    throw InputError(source_.where("expected " + std::to_string(lineFields_) + " value" +
                                   (lineFields_ == 1 ? "" : "s") + ", found " +
                                   std::to_string(found) + countHint(found, lineFields_)));
  if (bad) throw InputError(source_.where(valueError(*bad)));
}

bool TableReader::parseValue(std::string_view field, bool quoted, double* into) {
  const std::string_view text = quoted ? quotedNumberText(field, layout_, numberStore_)
                                       : numberText(field, layout_, numberStore_);
  if (format_.complex) {
    const std::optional<ComplexValue> value =
        parseComplex(withoutParentheses(text), format_.dataType == DTYPE_SINGLE);
    if (!value) return false;
    into[0] = value->re;
    into[1] = value->im;
    return true;
  }
  const std::optional<double> value = parseInType(text, format_.dataType);
  if (!value || (values_ && roundsToZero(text, *value))) return false;
  *into = *value;
  return true;
}

// A plain value (a reset) that is not 0 but that its type rounds to 0, and
// so would be lost.
bool TableReader::roundsToZero(std::string_view text, double value) const {
  if (value != 0.0 || format_.dataType != DTYPE_SINGLE) return false;
  const std::optional<double> exact = parseDouble(text);
  return exact && *exact != 0.0;
}

// " (the line holds ';': with --delimiter ';' its fields are 'a' and 'b')"
// for a line without a delimiter given that holds another separator.
std::string TableReader::delimiterHint() const {
  if (layout_.delimiter) return "";
  for (const char delimiter : {';', '|', '\t'}) {
    if (line_.find(delimiter) == std::string::npos) continue;
    // Blanks separate already; tabs alone, only where a field holds a space.
    if (delimiter == '\t' && line_.find(' ') == std::string::npos) continue;
    TextLayout split = layout_;
    split.delimiter = delimiter;
    std::string fields;
    size_t count = 0;
    try {
      FieldCursor cursor(line_, split, source_);
      for (std::string_view field; cursor.next(field); ++count) {
        if (count == FIELDS_LISTED) {
          fields += ", ...";
          break;
        }
        fields += (count == 0 ? "" : ", ") + quotedValue(field);
      }
    } catch (const InputError&) {
      fields.clear();
    }
    const std::string name = delimiterName(delimiter);
    return " (the line holds " + (delimiter == '\t' ? std::string("tabs") : name) +
           ": give --delimiter " + name +
           (fields.empty() ? "" : ", which splits it into " + fields) + ")";
  }
  return "";
}

// " (the first column holds time stamps: take the others with --columns
// 2,3)", with the delimiter that keeps a time stamp's blank in its field.
std::string TableReader::timeStampHint() {
  const auto fields = [this](const TextLayout& layout) {
    size_t count = 0;
    FieldCursor cursor(line_, layout, source_);
    for (std::string_view field; cursor.next(field);) ++count;
    return count;
  };
  TextLayout split = layout_;
  std::string delimiter;
  size_t count = 0;
  try {
    count = fields(split);
    // A time stamp with a blank in it is one field only between commas.
    if (!split.delimiter && line_.find(',') != std::string::npos) {
      split.delimiter = ',';
      const size_t commaFields = fields(split);
      if (commaFields != count) delimiter = "--delimiter ',' ", count = commaFields;
    }
  } catch (const InputError&) {
    return "";
  }
  if (count < 2) return "";
  std::string columns = "2";
  for (size_t column = 3; column <= count && column <= 8; ++column) {
    columns += ',';
    columns += std::to_string(column);
  }
  if (count > 8) columns.append(",... up to ").append(std::to_string(count));
  return " (the first column holds time stamps: give --time-column, or take the other columns "
         "with " +
         delimiter + "--columns " + columns + ")";
}

// What the field's shape tells of the way out: complex values without
// --complex, or written with blanks, time stamps, another separator.
std::string TableReader::shapeHint(const BadValue& bad) {
  const std::string_view field = bad.field;
  const std::string_view bare = withoutParentheses(field);
  if (!format_.complex && !values_ && parseComplex(bare, false) && !parseDouble(bare))
    return " (for complex input give --complex)";
  if (field == "+" || field == "-")
    return std::string(" (a complex value is written without blanks, as 1+2i") +
           (format_.complex ? "" : ", with --complex") + ")";
  if (bad.column == 0 && !values_ && looksLikeATimeStamp(field)) return timeStampHint();
  // A file of another separator fails at its first line.
  if (source_.lineNumber() == firstLine_ && field.find_first_of(";\t|") != std::string_view::npos)
    return delimiterHint();
  return "";
}

// What was expected and found, with the likeliest way out: a spelling of a
// non-finite value, the field's shape, a decimal comma, or a first line that
// names the columns.
std::string TableReader::valueError(const BadValue& bad) {
  const std::string_view field = bad.field;
  std::string hint(nonFiniteHint(field, format_.dataType));
  if (values_ && roundsToZero(field, 0.0)) hint = " (single precision would round it to 0)";
  if (hint.empty()) hint = shapeHint(bad);
  if (hint.empty() && !layout_.decimalComma && field.find(',') != std::string_view::npos)
    hint = " (for a decimal comma give --decimal-comma)";
  if (hint.empty() && !values_ && source_.lineNumber() == firstLine_ && !layout_.header &&
      !lineHoldsANumber())
    hint = " (if the line names the columns, give --header)";
  const std::string expected =
      format_.complex ? "a complex number (A, Bi, A+Bi or A-Bi)" : expectedValue(format_.dataType);
  return (values_ ? "" : "value " + std::to_string(bad.column + 1) + ": ") + "expected " +
         expected + ", found " + quotedValue(field) + hint;
}

bool TableReader::lineHoldsANumber() {
  FieldCursor cursor(line_, layout_, source_);
  for (std::string_view field; cursor.next(field);)
    if (parseComplex(numberText(field, layout_, numberStore_), false)) return true;
  return false;
}

std::optional<double> TableReader::fractionRead() {
  if (!fileBytes_ || *fileBytes_ == 0) return std::nullopt;
  const double read = static_cast<double>(source_.consumed()) / static_cast<double>(*fileBytes_);
  return std::min(read, 1.0);
}

}  // namespace plenvask::sim
