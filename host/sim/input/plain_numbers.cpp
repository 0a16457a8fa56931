// Plain lines of numbers parsed in one pass with the standard library's
// correctly rounded conversions.
#include "sim/input/plain_numbers.h"

#include <cctype>
#include <charconv>

namespace plenvask::sim {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

template <class T>
bool parsePlainNumbers(std::string_view line, size_t count, std::vector<double>& parts) {
  // count values and the blanks between them take 2 count - 1 bytes at the
  // least: a shorter line is refused before a step's storage is made for it.
  if (line.size() + 1 < 2 * count) return false;
  parts.resize(count);
  const char* at = line.data();
  const char* end = at + line.size();
  size_t found = 0;
  // A line that holds a comma is split at its commas only: blanks alone
  // between two values make one field of them, which the splitter refuses.
  bool commas = false, blanks = false;
  while (true) {
    while (at < end && isBlank(*at)) ++at;
    if (at == end) break;
    if (found > 0 && *at == ',') {
      commas = true;
      ++at;
      while (at < end && isBlank(*at)) ++at;
    } else if (found > 0) {
      blanks = true;
    }
    T value{};
    const std::from_chars_result result = std::from_chars(at, end, value);
    if (result.ptr == at || result.ec != std::errc{} || found == count) return false;
    // Of the words for non-finite values only the documented spellings
    // pass; the field splitter names any other.
    const std::string_view token(at, static_cast<size_t>(result.ptr - at));
    const char lead = token[token.front() == '-' ? 1 : 0];
    if (std::isalpha(static_cast<unsigned char>(lead)) && token != "nan" && token != "inf" &&
        token != "-inf")
      return false;
    at = result.ptr;
    if (at < end && !isBlank(*at) && *at != ',') return false;
    parts[found++] = static_cast<double>(value);
  }
  return found == count && !(commas && blanks);
}

}  // namespace

bool parsePlainDoubles(std::string_view line, size_t count, std::vector<double>& parts) {
  return parsePlainNumbers<double>(line, count, parts);
}

bool parsePlainFloats(std::string_view line, size_t count, std::vector<double>& parts) {
  return parsePlainNumbers<float>(line, count, parts);
}

}  // namespace plenvask::sim
