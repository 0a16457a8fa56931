// Text tables read step by step. A line of plain numbers separated by commas
// or blanks is parsed straight from the line; any other line goes through
// the field splitter, which also gives the messages for malformed lines.
#include "sim/table_reader.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

#include "plenvask/host_constants.h"
#include "sim/number_text.h"
#include "sim/quoted_value.h"
#include "sim/sim_errors.h"

namespace plenvask::sim {

namespace {

constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Skips a UTF-8 byte-order mark at the start of the stream.
void skipByteOrderMark(std::istream& in) {
  // peek gives 0 to 255 or eof, while a plain char of 0xEF is negative where char is signed;
  // without the cast the two would not match there.
  if (in.peek() != static_cast<unsigned char>(BYTE_ORDER_MARK[0])) return;
  char lead[3] = {};
  in.read(lead, 3);
  if (in.gcount() == 3 && std::memcmp(lead, BYTE_ORDER_MARK, 3) == 0) return;
  // A read cut short by the end sets eofbit and failbit, which would make putback fail. The bytes
  // go back last first, so that they are read again in their old order; i takes gcount before the
  // first putback resets it.
  in.clear();
  for (std::streamsize i = in.gcount(); i-- > 0;) in.putback(lead[i]);
}

// Makes each doubled quote in a header field a single one: a""b becomes a"b.
std::string headerName(std::string_view field) {
  std::string name;
  for (size_t i = 0; i < field.size(); ++i) {
    name += field[i];
    if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"') ++i;
  }
  return name;
}

// Parses the numbers of line, separated by blanks or single commas, into
// parts; false as soon as anything else is met (a sign '+', a range error,
// a misplaced comma), leaving the line to the field splitter.
template <class T>
bool parsePlainNumbers(const std::string& line, size_t count, std::vector<double>& parts) {
  // Sized before parsing, so after a false return parts holds a mix of new and old values; the
  // caller must fill it again.
  parts.resize(count);
  const char* at = line.data();
  const char* end = at + line.size();
  size_t found = 0;
  while (true) {
    while (at < end && isBlank(*at)) ++at;
    if (at == end) break;
    // One comma at most is taken, and only after a number. In "1,,2" the second comma reaches
    // from_chars, which fails on it; in "1,2," nothing is left to parse after the last comma. Both
    // lines go to the splitter.
    if (found > 0 && *at == ',') {
      ++at;
      while (at < end && isBlank(*at)) ++at;
    }
    T value{};
    const std::from_chars_result result = std::from_chars(at, end, value);
    // found == count turns away a surplus number before it could be stored past the end of parts.
    if (result.ptr == at || result.ec != std::errc{} || found == count) return false;
    // Of the words for non-finite values only the documented spellings
    // pass; the field splitter names any other.
    const std::string_view token(at, static_cast<size_t>(result.ptr - at));
    // from_chars also takes forms such as "infinity", "INF" and "nan(1)". A letter first, after
    // any minus, marks a word instead of digits, and only three spellings of those pass.
    const char lead = token[token.front() == '-' ? 1 : 0];
    if (std::isalpha(static_cast<unsigned char>(lead)) && token != "nan" && token != "inf" &&
        token != "-inf")
      return false;
    at = result.ptr;
    // A number must end at a separator: "1.5x" parses as 1.5 and stops at x, so the line is left
    // to the splitter.
    if (at < end && !isBlank(*at) && *at != ',') return false;
    parts[found++] = static_cast<double>(value);
  }
  return found == count;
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

bool TableReader::isNumber(std::string_view field) {
  const std::string_view text = numberText(field, layout_, numberStore_);
  // Tested as a complex number whatever the element format is, so a first line with 1+2i in it
  // does not pass for names.
  return parseComplex(text, false).has_value();
}

bool TableReader::takeAsHeader() {
  size_t numbers = 0;
  for (std::string_view field : fields_) numbers += isNumber(field) ? 1 : 0;
  // For two fields: "a,b" counts 0 numbers and is a header, "1,2" counts 2 and is data, "a,2"
  // counts 1 and is refused.
  if (numbers > 0 && numbers < fields_.size())
    throw InputError(source_.where(
        "the first line holds both names and numbers; give --header if it names the columns, "
        "or start it with '#' to skip it"));
  return numbers == 0;
}

// Runs once, however often width() and next() call it; prepared_ is set first, so an empty input
// is not read again. The first data line is left split in fields_, with pending_ set, for next()
// to hand out.
void TableReader::prepare() {
  if (prepared_) return;
  prepared_ = true;
  if (!source_.next(line_)) return;
  splitFields(line_, layout_, source_, fields_);
  const bool header = layout_.header || takeAsHeader();
  if (header)
    for (std::string_view field : fields_) names_.push_back(headerName(field));
  const size_t columns = fields_.size();
  // Here the two counts part: a line of 5 fields with 2 columns listed gives lineFields_ 5, which
  // each line is checked against, and width_ 2, the elements of a step.
  if (!layout_.columns.empty()) {
    indices_ = resolveColumns(layout_.columns, names_, columns);
    if (width_ != 0 && width_ != indices_.size())
      throw UsageError("--dims gives " + std::to_string(width_) + " elements, --columns takes " +
                       std::to_string(indices_.size()) + " columns");
    width_ = indices_.size();
    lineFields_ = columns;
  } else {
    if (width_ == 0) width_ = columns;
    lineFields_ = width_;
  }
  if (header) {
    // With a header and nothing after it pending_ stays false, so next() does not parse the names
    // as data.
    if (!source_.next(line_)) return;
    splitFields(line_, layout_, source_, fields_);
  }
  pending_ = true;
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
    parseFields(parts);
    return true;
  }
  if (!source_.next(line_)) return false;
  // False is no error here: parseFields clears what the fast path left in parts and either fills
  // it anew or throws with the reason.
  if (parsePlainLine(parts)) return true;
  splitFields(line_, layout_, source_, fields_);
  parseFields(parts);
  return true;
}

bool TableReader::parsePlainLine(std::vector<double>& parts) {
  // The fast path knows only '.' as the decimal point, commas and blanks as separators, and one
  // number per element in line order. Any layout or format that asks for more must use the
  // splitter.
  if (layout_.delimiter || layout_.decimalComma || !indices_.empty() || format_.complex)
    return false;
  if (format_.dataType == DTYPE_DOUBLE) return parsePlainNumbers<double>(line_, width_, parts);
  if (format_.dataType == DTYPE_SINGLE) return parsePlainNumbers<float>(line_, width_, parts);
  return false;
}

std::string TableReader::countHint(size_t found, size_t expected) const {
  // A decimal comma stands between two digits, as in 1,5.
  bool digitComma = false;
  for (size_t i = 1; i + 1 < line_.size() && !digitComma; ++i)
    digitComma = line_[i] == ',' && std::isdigit(static_cast<unsigned char>(line_[i - 1])) &&
                 std::isdigit(static_cast<unsigned char>(line_[i + 1]));
  // Decimal commas read as separators double the count: "1,5 2,5" split into 4 fields where 2 are
  // expected gives the hint. Any count other than double or half gives none.
  if (!digitComma || layout_.decimalComma || (found != 2 * expected && 2 * found != expected))
    return "";
  return " (if ',' is a decimal comma here, give --decimal-comma with --delimiter ';', tab or "
         "space)";
}

void TableReader::parseFields(std::vector<double>& parts) {
  if (fields_.size() != lineFields_)
    throw InputError(source_.where(
        "expected " + std::to_string(lineFields_) + " value" + (lineFields_ == 1 ? "" : "s") +
        ", found " + std::to_string(fields_.size()) + countHint(fields_.size(), lineFields_)));
  parts.clear();
  if (indices_.empty())
    for (size_t i = 0; i < fields_.size(); ++i) parseValue(fields_[i], i, parts);
  else
    for (size_t index : indices_) parseValue(fields_[index], index, parts);
}

// column counts from 0 and is the place in the line, not in the column list, so a message about
// the third field says "value 3" even if it is the only column taken.
void TableReader::parseValue(std::string_view field, size_t column, std::vector<double>& parts) {
  const std::string_view text = numberText(field, layout_, numberStore_);
  const std::string hint = !layout_.decimalComma && field.find(',') != std::string_view::npos
                               ? " (for a decimal comma give --decimal-comma)"
                               : "";
  const std::string position = "value " + std::to_string(column + 1) + ": ";
  if (format_.complex) {
    const std::optional<ComplexValue> value = parseComplex(text, format_.dataType == DTYPE_SINGLE);
    if (!value)
      throw InputError(source_.where(position +
                                     "expected a complex number (A, Bi, A+Bi or A-Bi), found " +
                                     quotedValue(field) + hint));
    // A complex element adds two entries, real part first, so a step holds twice as many parts as
    // elements.
    parts.push_back(value->re);
    parts.push_back(value->im);
    return;
  }
  const std::optional<double> value = parseInType(text, format_.dataType);
  if (!value)
    throw InputError(source_.where(position + "expected " + expectedValue(format_.dataType) +
                                   ", found " + quotedValue(field) + hint));
  parts.push_back(*value);
}

std::optional<double> TableReader::fractionRead() {
  // An empty file has no fraction to give; the test also keeps the division below from dividing by
  // zero.
  if (!fileBytes_ || *fileBytes_ == 0) return std::nullopt;
  const std::streamoff at = in_.tellg();
  // tellg gives -1 for a failed stream or one that has no position, such as a pipe.
  if (at < 0) return std::nullopt;
  return static_cast<double>(at) / static_cast<double>(*fileBytes_);
}

}  // namespace plenvask::sim
