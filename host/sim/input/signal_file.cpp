// Signal files read line by line: data steps in the input's element format,
// reset values in the reset type, every malformed line named by file and line.
#include "sim/input/signal_file.h"

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/number_text.h"
#include "sim/base/quoted_value.h"
#include "sim/input/value_words.h"

namespace plenvask::sim {

namespace {

// '\n' is not in the set, so a line feed inside a text would count as part of a value.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Returns a view into text's own storage, empty when text is all blanks.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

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
    // Any id not listed above gets the boolean wording.
    default:
      return "a boolean (0 or 1)";
  }
}

std::optional<double> parseInType(std::string_view text, int32_t dtype) {
  if (dtype == DTYPE_DOUBLE) return parseDouble(text);
  if (dtype == DTYPE_SINGLE) {
    // Parsed as a float directly: going through double first could round twice. Widening the
    // result to double is exact.
    const std::optional<float> value = parseFloat(text);
    if (!value) return std::nullopt;
    return static_cast<double>(*value);
  }
  const std::optional<int64_t> value = parseInteger(text, dtype);
  if (!value) return std::nullopt;
  // Exact for the integer types named above, as a double holds every 32-bit integer.
  return static_cast<double>(*value);
}

bool LineSource::next(std::string_view& line) {
  for (std::string_view read; lines_.next(read);) {
    ++lineNumber_;
    const std::string_view content = trimmed(read);
    if (content.empty() || content.front() == '#') continue;
    // Handed out untrimmed, because heldFrom takes line.data() as the line's start; trimming only
    // decides what is skipped.
    line = read;
    return true;
  }
  return false;
}

std::string LinePlace::where(const std::string& text) const {
  return name + ":" + std::to_string(line) + ": " + text;
}

std::string LineSource::where(const std::string& text) const {
  return place().where(text);
}

// The values are views into line and last only as long as its storage. "1, 2 3" gives 1, 2 and 3.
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
      // Blanks leave commaPending set, so "1, ,2" fails here just as "1,,2" and ",1" do.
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
  // commaPending alone is also true for a line of blanks, which gives no values; sawComma limits
  // the error to lines such as "1,2,".
  if (sawComma && commaPending) throw InputError(source.where("expected a value after ','"));
  return values;
}

}  // namespace plenvask::sim
