// Reset values in their host data types.
#include "sim/base/reset_value.h"

#include <bit>
#include <cmath>
#include <utility>

#include "plenvask/host_constants.h"
#include "sim/base/number_text.h"

namespace plenvask::sim {

namespace {

// An integer rounded once to single precision. From 2^53 on a double would
// round it first, so its 24 leading bits are rounded by hand (half to even)
// and then converted exactly; the processor's own conversion is not relied
// on, as an emulator may make it through double.
template <class Integer>
float singleOf(Integer value) {
  const bool negative = value < 0;
  const uint64_t magnitude =
      negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (magnitude < (uint64_t{1} << 53)) return static_cast<float>(static_cast<double>(value));
  const int shift = static_cast<int>(std::bit_width(magnitude)) - 24;
  const uint64_t kept = magnitude >> shift, rest = magnitude & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  const uint64_t rounded = kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0);
  const float single = std::ldexp(static_cast<float>(rounded), shift);
  return negative ? -single : single;
}

// An integer element in dtype: rounded once to a floating type, or range
// checked for an integer type; nullopt when dtype cannot hold it.
template <class Integer>
std::optional<double> integerInType(Integer value, int32_t dtype) {
  if (dtype == DTYPE_DOUBLE) return static_cast<double>(value);
  if (dtype == DTYPE_SINGLE) return static_cast<double>(singleOf(value));
  const std::optional<IntegerRange> range = integerRange(dtype);
  if (!range || std::cmp_less(value, range->low) || std::cmp_greater(value, range->high))
    return std::nullopt;
  return static_cast<double>(value);
}

// A floating element in dtype: rounded to single (where that does not make
// a non-zero value 0), or for an integer type a whole number in its range;
// nullopt when dtype cannot hold it.
std::optional<double> floatingInType(double value, int32_t dtype) {
  if (dtype == DTYPE_DOUBLE) return value;
  if (dtype == DTYPE_SINGLE) {
    // A reset that single precision rounds to 0 would be lost.
    const float held = static_cast<float>(value);
    if (value != 0.0 && held == 0.0f) return std::nullopt;
    return static_cast<double>(held);
  }
  const std::optional<IntegerRange> range = integerRange(dtype);
  if (!range || value != std::trunc(value) || value < static_cast<double>(range->low) ||
      value > static_cast<double>(range->high))
    return std::nullopt;
  return value + 0.0;  // an integer type has no negative zero
}

}  // namespace

std::optional<double> resetValueInType(int64_t value, int32_t dtype) {
  return integerInType(value, dtype);
}

std::optional<double> resetValueInType(uint64_t value, int32_t dtype) {
  return integerInType(value, dtype);
}

std::optional<double> resetValueInType(double value, int32_t dtype) {
  return floatingInType(value, dtype);
}

}  // namespace plenvask::sim
