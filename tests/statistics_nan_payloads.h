// Values that tell the paths of the statistics apart by their NaNs: NaNs of
// distinct payloads and both signs, quiet and signalling, among ordinary
// values and infinities. Where two NaNs meet in a sum, only the order of its
// operands decides which payload the result carries. The payloads lie in
// the upper bits of the significand, so that single precision keeps them
// distinct too.
#ifndef MELQUARVENT_TESTS_STATISTICS_NAN_PAYLOADS_H
#define MELQUARVENT_TESTS_STATISTICS_NAN_PAYLOADS_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace stats_test {

// A NaN with a payload drawn from random: its sign, its quiet bit and
// twenty bits below the quiet bit.
inline double randomNan(std::mt19937& random) {
  const uint64_t draw = random();
  const uint64_t sign = (draw & 1u) << 63;
  const uint64_t quiet = (draw & 2u) ? uint64_t{1} << 51 : 0;
  uint64_t payload = ((draw >> 2) & 0xFFFFFu) << 31;
  if (quiet == 0 && payload == 0) payload = uint64_t{1} << 31;  // a NaN, not an infinity
  return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52) | quiet | payload);
}

// count values of which about nanShare are NaNs and one in twenty infinite.
inline std::vector<double> nanPayloadValues(std::mt19937& random, size_t count, double nanShare) {
  std::uniform_real_distribution<double> uniform(-10.0, 10.0), unit(0.0, 1.0);
  std::vector<double> values(count);
  for (double& v : values) {
    const double kind = unit(random);
    if (kind < nanShare)
      v = randomNan(random);
    else if (kind < nanShare + 0.05)
      v = uniform(random) > 0.0 ? std::numeric_limits<double>::infinity()
                                : -std::numeric_limits<double>::infinity();
    else
      v = uniform(random);
  }
  return values;
}

}  // namespace stats_test

#endif  // MELQUARVENT_TESTS_STATISTICS_NAN_PAYLOADS_H
