// Signal files read line by line: data steps in the input's element format,
// reset values in the reset type, every malformed line named by file and line.
#include "sim/signal_file.h"

#include "plenvask/host_constants.h"
#include "sim/number_text.h"
#include "sim/quoted_value.h"
#include "sim/sim_errors.h"
#include "sim/value_words.h"

namespace plenvask::sim {

namespace {

// Turns lines of text into the values of steps. LineSource finds the next line with content,
// splitValues cuts it into pieces, and the readers convert each piece in the element type and
// check how many there are. SignalReader gives data steps, holding back one it had to read early,
// and ResetReader gives one value a call. Messages take their place from the line last read, so a
// line has to be parsed before the next one is fetched.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into text and is valid only as long as the characters behind it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string countOf(size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

// The default branch answers for the boolean type and for any code not listed above it.
const char* expectedValue(int32_t dtype) {
  switch (dtype) {
    case DTYPE_DOUBLE:
    case DTYPE_SINGLE:
      return "a real number";
    case DTYPE_INT8:
      return "an int8 integer (-128 to 127)";
    case DTYPE_UINT8:
      return "a uint8 integer (0 to 255)";
    case DTYPE_INT16:
      return "an int16 integer (-32768 to 32767)";
    case DTYPE_UINT16:
      return "a uint16 integer (0 to 65535)";
    case DTYPE_INT32:
      return "an int32 integer (-2147483648 to 2147483647)";
    case DTYPE_UINT32:
      return "a uint32 integer (0 to 4294967295)";
    default:
      return "a boolean (0 or 1)";
  }
}

// Each type is parsed as itself and only then widened. A single goes through float, so 0.1 comes
// back as about 0.100000001490116, the value the port will hold; integers of up to 32 bits fit a
// double exactly.
std::optional<double> parseInType(std::string_view text, int32_t dtype) {
  if (dtype == DTYPE_DOUBLE) return parseDouble(text);
  if (dtype == DTYPE_SINGLE) {
    const std::optional<float> value = parseFloat(text);
    if (!value) return std::nullopt;
    return static_cast<double>(*value);
  }
  const std::optional<int64_t> value = parseInteger(text, dtype);
  if (!value) return std::nullopt;
  return static_cast<double>(*value);
}

namespace {

// Reads one line ended by LF, CR LF or a lone CR (or by the end of the
// stream) into line; false at the end of the stream with nothing read.
// Errors of the stream's buffer propagate as they are thrown.
bool readLine(std::streambuf& buffer, std::string& line) {
  using Traits = std::streambuf::traits_type;
  line.clear();
  for (;;) {
    // Taken from the buffer and not through the stream, whose own extraction would catch an
    // exception of the buffer and only set badbit.
    const Traits::int_type c = buffer.sbumpc();
    // A last line without a line end still counts; the call after it reads nothing and returns
    // false.
    if (Traits::eq_int_type(c, Traits::eof())) return !line.empty();
    if (c == '\n') return true;
    if (c == '\r') {
      // The LF is only peeked at first, so that CR LF ends one line and a lone CR leaves the next
      // line's first character unread.
      if (Traits::eq_int_type(buffer.sgetc(), '\n')) buffer.sbumpc();
      return true;
    }
    line.push_back(Traits::to_char_type(c));
  }
}

}  // namespace

bool LineSource::next(std::string& line) {
  std::streambuf* buffer = in_.rdbuf();
  if (buffer == nullptr) return false;
  while (readLine(*buffer, line)) {
    // Counted before the line is judged, so that skipped blank and comment lines keep the numbers
    // in messages true to the file.
    ++lineNumber_;
    const std::string_view content = trimmed(line);
    if (!content.empty() && content.front() != '#') return true;
  }
  return false;
}

std::string LineSource::where(const std::string& text) const {
  return name_ + ":" + std::to_string(lineNumber_) + ": " + text;
}

// Blanks, one comma or both part two values: "1 2 , 3" gives three. In "1, ,2" the first comma
// sets commaPending, the blank leaves it set, and the second comma throws. The views point into
// line, which must outlive them unchanged.
std::vector<std::string_view> splitValues(std::string_view line, const LineSource& source) {
  std::vector<std::string_view> values;
  size_t position = 0;
  bool commaPending = true;  // the start of the line acts like a comma before the first value
  bool sawComma = false;
  while (position < line.size()) {
    const char c = line[position];
    if (isSpace(c)) {
      ++position;
    } else if (c == ',') {
      if (commaPending) throw InputError(source.where("expected a value before ','"));
      commaPending = sawComma = true;
      ++position;
    } else {
      const size_t start = position;
      while (position < line.size() && !isSpace(line[position]) && line[position] != ',')
        ++position;
      values.push_back(line.substr(start, position - start));
      commaPending = false;
    }
  }
  // Refuses "1,2,". sawComma is needed because commaPending is also still true for a line that
  // held only blanks.
  if (sawComma && commaPending) throw InputError(source.where("expected a value after ','"));
  return values;
}

SignalReader::SignalReader(std::istream& in, std::string name, ElementFormat format, size_t width)
    : source_(in, std::move(name)), format_(format), width_(width) {}

// A width of 0 means not yet known: the first step is then read to learn it and kept in pending_
// for next(). The result is empty when the input ends before any step.
std::optional<size_t> SignalReader::width() {
  if (width_ == 0 && !pending_) pending_ = readStep();
  if (width_ == 0) return std::nullopt;
  return width_;
}

void SignalReader::readAhead() {
  if (!pending_) pending_ = readStep();
}

std::optional<std::vector<double>> SignalReader::next() {
  if (pending_) {
    std::optional<std::vector<double>> step = std::move(pending_);
    // Moving from an optional leaves it engaged, so without the reset the next call would return
    // the emptied vector as a step.
    pending_.reset();
    return step;
  }
  return readStep();
}

std::optional<std::vector<double>> SignalReader::readStep() {
  std::string line;
  if (!source_.next(line)) return std::nullopt;
  const std::vector<std::string_view> values = splitValues(line, source_);
  // The first step settles an open width, and later steps must match it.
  if (width_ == 0) width_ = values.size();
  if (values.size() != width_)
    throw InputError(source_.where("expected " + countOf(width_, "value") + ", found " +
                                   std::to_string(values.size())));
  std::vector<double> parts;
  // A complex step holds real and imaginary parts in turn, so 3 values become 6 parts.
  parts.reserve(format_.complex ? 2 * width_ : width_);
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string position = "value " + std::to_string(i + 1) + ": ";
    if (format_.complex) {
      const std::optional<ComplexValue> value =
          parseComplex(values[i], format_.dataType == DTYPE_SINGLE);
      if (!value)
        throw InputError(source_.where(
            position + "expected a complex number (A, Bi, A+Bi or A-Bi), found " +
            quotedValue(values[i]) + std::string(nonFiniteHint(values[i], format_.dataType))));
      parts.push_back(value->re);
      parts.push_back(value->im);
    } else {
      const std::optional<double> value = parseInType(values[i], format_.dataType);
      if (!value)
        throw InputError(source_.where(position + "expected " + expectedValue(format_.dataType) +
                                       ", found " + quotedValue(values[i]) +
                                       std::string(nonFiniteHint(values[i], format_.dataType))));
      parts.push_back(*value);
    }
  }
  return parts;
}

double ResetReader::next(long step) {
  std::string line;
  if (!source_.next(line))
    throw InputError(source_.name() + ":" + std::to_string(source_.lineNumber() + 1) +
                     ": expected a reset value for step " + std::to_string(step) +
                     ", found the end of the file");
  const std::vector<std::string_view> values = splitValues(line, source_);
  if (values.size() != 1)
    throw InputError(source_.where("expected 1 value, found " + std::to_string(values.size())));
  const std::optional<double> value = parseInType(values[0], dtype_);
  if (!value)
    throw InputError(source_.where(std::string("expected ") + expectedValue(dtype_) + ", found " +
                                   quotedValue(values[0]) +
                                   std::string(nonFiniteHint(values[0], dtype_))));
  return *value;
}

}  // namespace plenvask::sim
