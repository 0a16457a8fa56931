// Data lines of text tables. A line of plain numbers separated by commas or
// blanks is parsed straight from the line; any other line goes through the
// field cursor, which also gives the messages for malformed lines. No line
// keeps anything per field but the parts of its values.
#include "sim/input/table_line_parser.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/number_text.h"
#include "sim/base/quoted_value.h"
#include "sim/input/plain_numbers.h"
#include "sim/input/value_words.h"

namespace plenvask::sim {

namespace {

// The fields a hint lists of a line split at another separator.
constexpr size_t FIELDS_LISTED = 4;

bool isFloating(int32_t dtype) {
  return dtype == DTYPE_DOUBLE || dtype == DTYPE_SINGLE;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

TableLineParser::TableLineParser(std::string name, ElementFormat format, TextLayout layout,
                                 TableColumns columns, bool values)
    : name_(std::move(name)),
      format_(format),
      layout_(std::move(layout)),
      columns_(std::move(columns)),
      values_(values),
      keepStamps_(layout_.timeColumn && layout_.timeStamps != nullptr) {
  // The stamps go where the reader of the lines hands them, in step order.
  layout_.timeStamps.reset();
  for (size_t position = 0; position < columns_.indices.size(); ++position)
    targets_.emplace_back(columns_.indices[position], position);
  std::sort(targets_.begin(), targets_.end());
  plain_ = !layout_.delimiter && !layout_.decimalComma && !layout_.thousands &&
           columns_.indices.empty() && !format_.complex &&
           (format_.dataType == DTYPE_DOUBLE || format_.dataType == DTYPE_SINGLE);
}

void TableLineParser::parse(std::string_view line, long lineNumber, std::vector<double>& parts) {
  line_ = line;
  lineNumber_ = lineNumber;
  if (plain_) {
    const bool read = format_.dataType == DTYPE_DOUBLE
                          ? parsePlainDoubles(line, columns_.width, parts)
                          : parsePlainFloats(line, columns_.width, parts);
    if (read) return;
  }
  parseFields(parts);
}

std::string TableLineParser::columnName(size_t column) const {
  if (column >= columns_.names.size() || columns_.names[column].empty()) return "";
  return " (" + quotedValue(columns_.names[column]) + ")";
}

std::string TableLineParser::elementColumn(size_t element) const {
  const size_t column = columns_.indices.empty() ? element : columns_.indices.at(element);
  return "column " + std::to_string(column + 1) + columnName(column);
}

std::string TableLineParser::countHint(size_t found, size_t expected) {
  // A time stamp with a blank in it splits into two fields.
  if (!layout_.timeColumn && !values_) {
    FieldCursor cursor(line_, layout_, place());
    std::string_view first;
    if (cursor.next(first) && looksLikeATimeStamp(first)) return timeStampHint();
  }
  // A decimal comma stands between two digits, as in 1,5; read as a
  // separator it doubles the count of values, or joins two values written
  // with a blank between them into one field ("1,5 2,5").
  bool digitComma = false, digitBlank = false;
  for (size_t i = 1; i + 1 < line_.size(); ++i) {
    const bool digits = isDigit(line_[i - 1]) && isDigit(line_[i + 1]);
    digitComma |= line_[i] == ',' && digits;
    digitBlank |= line_[i] == ' ' && digits;
  }
  const bool joined = digitBlank && !layout_.delimiter;
  if (!digitComma || layout_.decimalComma ||
      (found != 2 * expected && 2 * found != expected && !joined))
    return "";
  return " (if ',' is a decimal comma here, give --decimal-comma with --delimiter ';', tab or "
         "space)";
}

// Every field is split before any error of a value is told: a count that
// differs first, then a missing time stamp, then the first bad value in the
// parts' order.
void TableLineParser::parseFields(std::vector<double>& parts) {
  const size_t stride = format_.complex ? 2 : 1;
  // A line too short for a delimiter between every two of its fields has
  // too few of them: only counted, it takes no storage of a step's size.
  const bool holds = line_.size() + 1 >= columns_.lineFields;
  if (holds) parts.resize(columns_.width * stride);
  FieldCursor cursor(line_, layout_, place());
  std::optional<BadValue> bad;
  bool stampMissing = false;
  size_t target = 0;
  for (std::string_view field; cursor.next(field);) {
    const size_t column = cursor.count() - 1;
    if (column == 0 && layout_.timeColumn) {
      stampMissing = field.empty();
      if (keepStamps_) stamp_ = unescapedField(field);
      continue;
    }
    if (!holds) continue;
    if (columns_.indices.empty()) {
      if (column < columns_.width && !bad && !parseValue(field, &parts[column * stride]))
        bad = BadValue{column, column, field};
      continue;
    }
    for (; target < targets_.size() && targets_[target].first == column; ++target) {
      const size_t position = targets_[target].second;
      if ((!bad || position < bad->position) && !parseValue(field, &parts[position * stride]))
        bad = BadValue{position, column, field};
    }
  }
  const size_t found = cursor.count(), expected = columns_.lineFields;
  if (found != expected)
    throw InputError(place().where("expected " + std::to_string(expected) + " value" +
                                   (expected == 1 ? "" : "s") + ", found " + std::to_string(found) +
                                   countHint(found, expected)));
  if (stampMissing)
    throw InputError(
        place().where("column 1 is empty (--time-column takes each line's time stamp from it)"));
  if (bad)
    throw InputError(
        place().where(bad->field.empty() && !values_ ? emptyCellError(*bad) : valueError(*bad)));
}

bool TableLineParser::parseValue(std::string_view field, double* into) {
  if (field.empty()) {
    // A missing value.
    if (!layout_.missingNaN || values_ || !isFloating(format_.dataType)) return false;
    into[0] = std::numeric_limits<double>::quiet_NaN();
    if (format_.complex) into[1] = 0.0;
    return true;
  }
  const std::string_view text = numberText(field, layout_, numberStore_);
  const bool floating = isFloating(format_.dataType);
  if (format_.complex) {
    std::optional<ComplexValue> value =
        parseComplex(withoutParentheses(text), format_.dataType == DTYPE_SINGLE);
    if (const std::optional<double> word = nonFiniteValue(text); !value && word)
      value = ComplexValue{*word, 0.0};
    if (!value) return false;
    into[0] = value->re;
    into[1] = value->im;
    return true;
  }
  std::optional<double> value = parseInType(text, format_.dataType);
  if (!value && floating) value = nonFiniteValue(text);
  if (!value || (values_ && roundsToZero(text, *value))) return false;
  *into = *value;
  return true;
}

// A plain value (a reset) that is not 0 but that its type rounds to 0, and
// so would be lost.
bool TableLineParser::roundsToZero(std::string_view text, double value) const {
  if (value != 0.0 || format_.dataType != DTYPE_SINGLE) return false;
  const std::optional<double> exact = parseDouble(text);
  return exact && *exact != 0.0;
}

std::string delimiterHint(std::string_view line, const TextLayout& layout, const LinePlace& place) {
  if (layout.delimiter) return "";
  for (const char delimiter : {';', '|', '\t'}) {
    if (line.find(delimiter) == std::string::npos) continue;
    // Blanks separate already; tabs alone, only where a field holds a space.
    if (delimiter == '\t' && line.find(' ') == std::string::npos) continue;
    TextLayout split = layout;
    split.delimiter = delimiter;
    std::string fields;
    size_t count = 0;
    try {
      FieldCursor cursor(line, split, place);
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

// " (the first column holds time stamps: ... take the other columns with
// --columns 2,3)".
std::string TableLineParser::timeStampHint() {
  const auto fields = [this](const TextLayout& layout) {
    size_t count = 0;
    FieldCursor cursor(line_, layout, place());
    for (std::string_view field; cursor.next(field);) ++count;
    return count;
  };
  size_t count = 0;
  try {
    count = fields(layout_);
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
         "with --columns " +
         columns + ")";
}

// What the field's shape tells of the way out: complex values without
// --complex, or written with blanks, time stamps, another separator.
std::string TableLineParser::shapeHint(const BadValue& bad) {
  const std::string_view field = bad.field;
  const std::string_view bare = withoutParentheses(field);
  if (!format_.complex && !values_ && parseComplex(bare, false) && !parseDouble(bare))
    return " (for complex input give --complex)";
  if (field == "+" || field == "-")
    return std::string(" (a complex value is written without blanks, as 1+2i") +
           (format_.complex ? "" : ", with --complex") + ")";
  if (bad.column == 0 && !values_ && looksLikeATimeStamp(field)) return timeStampHint();
  if (!layout_.delimiter && field.find(' ') != std::string_view::npos && splitsAtCommas(line_))
    return " (a line that holds commas is split at its commas only)";
  // A file of another separator fails at its first line.
  if (lineNumber_ == columns_.firstLine && field.find_first_of(";\t|") != std::string_view::npos)
    return delimiterHint(line_, layout_, place());
  return "";
}

// A decimal comma, or a thousands separator, that the layout does not read.
std::string TableLineParser::separatorHint(std::string_view field) const {
  const auto holds = [field](char c) { return field.find(c) != std::string_view::npos; };
  if (layout_.thousands && holds(*layout_.thousands))
    return " (with --thousands " + delimiterName(*layout_.thousands) +
           " a separator stands only between groups of three digits)";
  if (!layout_.decimalComma && holds(',')) {
    if (groupsThousands(field, ','))
      return " (give --decimal-comma if ',' is a decimal comma here, or --thousands ',' if it "
             "separates thousands)";
    return " (for a decimal comma give --decimal-comma)";
  }
  if (layout_.decimalComma && !layout_.thousands && holds('.') && holds(','))
    return " (if '.' separates thousands here, give --thousands '.')";
  return "";
}

// What was expected and found, with the likeliest way out: a spelling of a
// non-finite value, the field's shape, a decimal comma or thousands
// separator, or a first line that names the columns.
std::string TableLineParser::valueError(const BadValue& bad) {
  const std::string_view field = bad.field;
  std::string hint(nonFiniteHint(field, format_.dataType));
  if (values_ && roundsToZero(field, 0.0)) hint = " (single precision would round it to 0)";
  if (hint.empty()) hint = shapeHint(bad);
  if (hint.empty()) hint = separatorHint(field);
  if (hint.empty() && !values_ && lineNumber_ == columns_.firstLine && !layout_.header &&
      !lineHoldsANumber())
    hint = " (if the line names the columns, give --header)";
  const std::string expected =
      format_.complex ? "a complex number (A, Bi, A+Bi or A-Bi)" : expectedValue(format_.dataType);
  return (values_ ? "" : "value " + std::to_string(bad.column + 1) + ": ") + "expected " +
         expected + ", found " + quotedValue(field) + hint;
}

// "column 2 ('b') is empty (give --missing nan ...)": a missing value in a
// column taken.
std::string TableLineParser::emptyCellError(const BadValue& bad) const {
  const bool blankDelimiter =
      layout_.delimiter && (*layout_.delimiter == ' ' || *layout_.delimiter == '\t');
  const bool floating = isFloating(format_.dataType);
  std::string hint = blankDelimiter ? "the delimiter is one character" : "";
  if (floating)
    hint += (hint.empty() ? "" : "; ") + std::string("give --missing nan to read it as NaN");
  return "column " + std::to_string(bad.column + 1) + columnName(bad.column) + " is empty" +
         (hint.empty() ? "" : " (" + hint + ")");
}

bool TableLineParser::lineHoldsANumber() {
  FieldCursor cursor(line_, layout_, place());
  for (std::string_view field; cursor.next(field);)
    if (parseComplex(numberText(field, layout_, numberStore_), false)) return true;
  return false;
}

}  // namespace plenvask::sim
