// Random test values of the kinds that stress the statistics: ordinary
// values, values on a large offset (cancellation, slightly negative
// variances), signed zeros, wide magnitudes, and ordinary values with now
// and then an infinity or a NaN. One kind is drawn for all the values.
#ifndef PLENVASK_TESTS_MIXED_VALUES_H
#define PLENVASK_TESTS_MIXED_VALUES_H

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

namespace plenvask::test {

// nonFiniteBeyond: in the last kind, a value beyond it (of at most 10) is
// an infinity, one below its negative a NaN.
inline std::vector<double> mixedValues(std::mt19937& random, size_t count, double nonFiniteBeyond) {
  std::uniform_real_distribution<double> uniform(-10.0, 10.0);
  const int kind = std::uniform_int_distribution<int>(0, 4)(random);
  std::vector<double> values(count);
  for (double& v : values) {
    const double u = uniform(random);
    switch (kind) {
      case 0:
        v = u;
        break;
      case 1:
        v = 1e8 + 0.1 + (u > 5.0 ? 1e-7 * u : 0.0);
        break;
      case 2:
        v = u > 0.0 ? 0.0 : -0.0;
        break;
      case 3:
        v = std::ldexp(u, std::uniform_int_distribution<int>(-60, 60)(random));
        break;
      default:
        v = u > nonFiniteBeyond    ? std::numeric_limits<double>::infinity()
            : u < -nonFiniteBeyond ? std::numeric_limits<double>::quiet_NaN()
                                   : u;
    }
  }
  return values;
}

}  // namespace plenvask::test

#endif  // PLENVASK_TESTS_MIXED_VALUES_H
