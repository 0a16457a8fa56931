// Numbers to and from text: correctly rounded parsing into each host data
// type, and the shortest round-trip decimal of doubles and floats.
#include "sim/base/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "plenvask/host_constants.h"

namespace plenvask::sim {

namespace {

// The non-finite values have exactly these spellings, lower case: nan,
// inf and -inf. Reads one at the start of text into value; returns the
// count of characters used, 0 if there is none.
template <class T>
size_t readNonFinitePrefix(std::string_view text, T& value) {
  if (text.starts_with("nan")) {
    value = std::numeric_limits<T>::quiet_NaN();
    return 3;
  }
  if (text.starts_with("inf")) {
    value = std::numeric_limits<T>::infinity();
    return 3;
  }
  if (text.starts_with("-inf")) {
    value = -std::numeric_limits<T>::infinity();
    return 4;
  }
  return 0;
}

bool isDecimalStart(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

// Reads the longest number at the start of text into value; returns the
// count of characters used, 0 if there is no number. A decimal may carry an
// explicit leading '+'; a non-finite value is spelt nan, inf or -inf.
// Values beyond the type's range round as IEEE arithmetic does (to an
// infinity, a subnormal or zero), through the C library's correctly rounded
// conversion.
template <class T>
size_t readNumberPrefix(std::string_view text, T& value) {
  size_t skip = 0;
  if (!text.empty() && text.front() == '+') {
    if (text.size() > 1 && (text[1] == '+' || text[1] == '-')) return 0;
    skip = 1;
  }
  const size_t signs = skip + (text.size() > skip && text[skip] == '-' ? 1 : 0);
  if (text.size() <= signs || !isDecimalStart(text[signs]))
    return skip == 0 ? readNonFinitePrefix(text, value) : 0;
  const char* first = text.data() + skip;
  const char* last = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(first, last, value);
  if (result.ptr == first) return 0;
  if (result.ec == std::errc::result_out_of_range) {
    const std::string copy(first, result.ptr);
    if constexpr (std::is_same_v<T, float>)
      value = std::strtof(copy.c_str(), nullptr);
    else
      value = std::strtod(copy.c_str(), nullptr);
  } else if (result.ec != std::errc{}) {
    return 0;
  }
  return static_cast<size_t>(result.ptr - text.data());
}

template <class T>
std::optional<T> parseWhole(std::string_view text) {
  T value{};
  const size_t used = readNumberPrefix(text, value);
  if (used == 0 || used != text.size()) return std::nullopt;
  return value;
}

bool isImaginaryUnit(std::string_view text) {
  return text == "i" || text == "j";
}

template <class T>
std::optional<ComplexValue> parseComplexAs(std::string_view text) {
  T first{};
  const size_t used = readNumberPrefix(text, first);
  if (used == 0) return std::nullopt;
  const std::string_view rest = text.substr(used);
  if (rest.empty()) return ComplexValue{first, 0.0};
  if (isImaginaryUnit(rest)) return ComplexValue{0.0, first};
  if (rest.front() != '+' && rest.front() != '-') return std::nullopt;
  // The imaginary part carries the sign that joins it to the real part.
  std::string_view imagText = rest.substr(1);
  if (imagText.empty() || imagText.front() == '+' || imagText.front() == '-') return std::nullopt;
  T second{};
  const size_t imagUsed = readNumberPrefix(imagText, second);
  if (imagUsed == 0 || !isImaginaryUnit(imagText.substr(imagUsed))) return std::nullopt;
  return ComplexValue{first, rest.front() == '-' ? -second : second};
}

template <class T>
std::string formatShortest(T value) {
  if (std::isnan(value)) return "nan";
  std::array<char, 64> buffer{};
  const std::to_chars_result result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

constexpr std::array<const char*, DTYPE_LAST + 1> DATA_TYPE_NAMES = {
    "double", "single", "int8", "uint8", "int16", "uint16", "int32", "uint32", "boolean"};

}  // namespace

std::optional<double> parseDouble(std::string_view text) {
  return parseWhole<double>(text);
}

std::optional<float> parseFloat(std::string_view text) {
  return parseWhole<float>(text);
}

std::optional<ComplexValue> parseComplex(std::string_view text, bool single) {
  return single ? parseComplexAs<float>(text) : parseComplexAs<double>(text);
}

std::optional<IntegerRange> integerRange(int32_t dtype) {
  switch (dtype) {
    case DTYPE_INT8:
      return IntegerRange{INT8_MIN, INT8_MAX};
    case DTYPE_UINT8:
      return IntegerRange{0, UINT8_MAX};
    case DTYPE_INT16:
      return IntegerRange{INT16_MIN, INT16_MAX};
    case DTYPE_UINT16:
      return IntegerRange{0, UINT16_MAX};
    case DTYPE_INT32:
      return IntegerRange{INT32_MIN, INT32_MAX};
    case DTYPE_UINT32:
      return IntegerRange{0, UINT32_MAX};
    case DTYPE_BOOLEAN:
      return IntegerRange{0, 1};
    default:
      return std::nullopt;
  }
}

std::optional<int64_t> parseInteger(std::string_view text, int32_t dtype) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  const std::optional<IntegerRange> range = integerRange(dtype);
  if (text.empty() || !range) return std::nullopt;
  int64_t value = 0;
  const char* last = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), last, value);
  if (result.ec != std::errc{} || result.ptr != last) return std::nullopt;
  if (value < range->low || value > range->high) return std::nullopt;
  return value;
}

std::string formatDouble(double value) {
  return formatShortest(value);
}

std::string formatFloat(float value) {
  return formatShortest(value);
}

std::string formatElement(int32_t dtype, double value) {
  switch (dtype) {
    case DTYPE_DOUBLE:
      return formatDouble(value);
    case DTYPE_SINGLE:
      return formatFloat(static_cast<float>(value));
    default:
      // Below 2^63 in magnitude a whole double converts exactly.
      if (!(std::fabs(value) < 0x1p63) || value != std::trunc(value)) return formatDouble(value);
      return std::to_string(static_cast<int64_t>(value));
  }
}

std::string formatComplexElement(int32_t dtype, double re, double im) {
  std::string imag = formatElement(dtype, im);
  // A NaN imaginary part prints without a sign of its own.
  if (imag.front() != '-') imag.insert(imag.begin(), '+');
  return formatElement(dtype, re) + imag + "i";
}

std::optional<int32_t> dataTypeFromName(std::string_view name) {
  for (size_t id = 0; id < DATA_TYPE_NAMES.size(); ++id)
    if (name == DATA_TYPE_NAMES[id]) return static_cast<int32_t>(id);
  return std::nullopt;
}

const char* dataTypeName(int32_t dtype) {
  if (dtype < 0 || dtype > DTYPE_LAST) return "unknown";
  return DATA_TYPE_NAMES[static_cast<size_t>(dtype)];
}

std::string dataTypeWithArticle(int32_t dtype) {
  const std::string name = dataTypeName(dtype);
  // int8, int16 and int32 are said with a vowel; uint8 is "you-int".
  return (name.front() == 'i' || name == "unknown" ? "an " : "a ") + name;
}

}  // namespace plenvask::sim
