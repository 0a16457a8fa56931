// The running kernels divide by a count that every channel of a step shares:
// a standard deviation both its quotients, a variance its first. On every
// kernel path, for either statistic, the quotient must be the true
// division's, bit for bit, NaN payloads and signed zeros included:
// near-midpoint quotients of every divisor up to a bound (100000, or
// MELQUARVENT_DIVISION_DIVISORS) and of random divisors, the special
// dividends, and random lanes of mixed data (2^20, or
// MELQUARVENT_DIVISION_LANES; scripts/run-division-differential runs 10^9).
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "block/params.h"
#include "block/stats_kernels.h"
#include "kernel_paths.h"

namespace {

// A path, a precision, and the statistic whose quotients by a step's count
// are divided: a standard deviation's, or a variance's first.
struct DivisionCase {
  KernelPath path;
  bool single;
  int32_t fcn;
};

std::string caseName(const DivisionCase& c) {
  return stats_test::pathTestName(c.path) + (c.single ? "Single" : "Double") +
         (c.fcn == FCN_STD_DEV ? "StdDev" : "Variance");
}

void PrintTo(const DivisionCase& c, std::ostream* out) {
  *out << caseName(c);
}

std::vector<DivisionCase> allCases() {
  std::vector<DivisionCase> cases;
  for (KernelPath path : stats_test::everyKernelPath())
    for (bool single : {false, true})
      for (int32_t fcn : {FCN_VARIANCE, FCN_STD_DEV}) cases.push_back({path, single, fcn});
  return cases;
}

using Random = std::mt19937_64;
// Products of a midpoint's significand and a divisor, up to 86 bits.
__extension__ typedef unsigned __int128 Wide;

template <class T>
using BitsOf = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;

template <class T>
std::string hexOf(T value) {
  char text[96];
  std::snprintf(text, sizeof text, "%a (0x%llx)", static_cast<double>(value),
                static_cast<unsigned long long>(std::bit_cast<BitsOf<T>>(value)));
  return text;
}

// The kernel's quotients a[i] / b against the true division, bit for bit.
template <class T>
testing::AssertionResult matchesDivision(const StatsKernelsOf<T>& kernels, const std::vector<T>& a,
                                         uint32_t b, int32_t fcn) {
  std::vector<T> q(a.size());
  kernels.sharedQuotients(a.data(), b, q.data(), a.size(), fcn);
  for (size_t i = 0; i < a.size(); ++i) {
    const T expected = a[i] / static_cast<T>(b);
    if (std::bit_cast<BitsOf<T>>(q[i]) != std::bit_cast<BitsOf<T>>(expected))
      return testing::AssertionFailure()
             << hexOf(a[i]) << " / " << b << ": kernel " << hexOf(q[i]) << ", division "
             << hexOf(expected) << " (lane " << i << ")";
  }
  return testing::AssertionSuccess();
}

// x^-1 modulo 2^64 for odd x, by Newton's iteration (each step doubles the
// correct low bits, from 3).
uint64_t inverseModulo64(uint64_t x) {
  uint64_t inverse = x;
  for (int i = 0; i < 5; ++i) inverse *= 2 - x * inverse;
  return inverse;
}

// A dividend a whose quotient a / b lies c / (2 o) ulp from a midpoint of
// T's grid, o the odd part of b; none where the construction does not reach
// (o = 1 divides exactly). The midpoint's significand mid (p + 1 bits, odd)
// is chosen with mid * o = c modulo 2^(L + 1), L the bits of o; then
// M = mid * o has its low s = bits(M) - p bits equal to c modulo 2^s, and
// rounding M to p bits moves it by c alone: a = (M - c) 2^e exactly.
template <class T>
std::optional<T> nearMidpointDividend(uint32_t b, int c, Random& random, int exponent) {
  constexpr int p = std::numeric_limits<T>::digits;
  const uint64_t odd = b >> std::countr_zero(b);
  if (odd == 1) return std::nullopt;
  const int congruenceBits = std::min(static_cast<int>(std::bit_width(odd)) + 1, p);
  const uint64_t mask = (uint64_t{1} << congruenceBits) - 1;
  const uint64_t base =
      (static_cast<uint64_t>(static_cast<int64_t>(c)) * inverseModulo64(odd)) & mask;
  const uint64_t choices = uint64_t{1} << (p + 1 - congruenceBits);
  const uint64_t low = (uint64_t{1} << p) >> congruenceBits;  // mid >= 2^p
  const uint64_t mid = base + ((low + random() % (choices - low)) << congruenceBits);
  const Wide m = static_cast<Wide>(mid) * odd;
  const int bits =
      128 - (static_cast<uint64_t>(m >> 64) != 0 ? std::countl_zero(static_cast<uint64_t>(m >> 64))
                                                 : 64 + std::countl_zero(static_cast<uint64_t>(m)));
  const int s = bits - p;
  const Wide unit = static_cast<Wide>(1) << s;
  const Wide rest = m & (unit - 1);
  const Wide reach = 3;
  if (rest > reach && unit - rest > reach) return std::nullopt;
  const Wide rounded = rest <= reach ? m - rest : m + (unit - rest);
  const auto significand = static_cast<uint64_t>(rounded >> s);  // at most 2^p: exact in T
  return std::ldexp(static_cast<T>(significand), exponent - p);
}

// Near-midpoint dividends of b, a few below and above each of a few
// midpoints, at exponents across the fast range.
template <class T>
std::vector<T> nearMidpointDividends(uint32_t b, Random& random) {
  constexpr int MAX_EXPONENT = std::numeric_limits<T>::max_exponent;
  std::vector<T> dividends;
  for (int c : {1, -1, 3, -3, 1, -1, 3, -3})
    for (int exponent : {1, MAX_EXPONENT - 2, -MAX_EXPONENT / 2})
      if (const std::optional<T> a = nearMidpointDividend<T>(b, c, random, exponent))
        dividends.push_back(random() % 2 ? *a : -*a);
  return dividends;
}

// The dividends the fast quotient must pass to the division, or take
// itself at the edges of its range.
template <class T>
std::vector<T> specialDividends() {
  using L = std::numeric_limits<T>;
  const T smallestFast = sizeof(T) == 8 ? T(0x1p-960) : T(0x1p-90);
  const T nanWithPayload = std::bit_cast<T>(static_cast<BitsOf<T>>(
      std::bit_cast<BitsOf<T>>(L::quiet_NaN()) | static_cast<BitsOf<T>>(0x2a5)));
  const T signalingNan = std::bit_cast<T>(static_cast<BitsOf<T>>(
      (std::bit_cast<BitsOf<T>>(L::infinity()) | static_cast<BitsOf<T>>(1))));
  return {T(0),
          -T(0),
          L::denorm_min(),
          -L::denorm_min(),
          std::nextafter(L::min(), T(0)),
          L::min(),
          std::nextafter(smallestFast, T(0)),
          smallestFast,
          -smallestFast,
          std::nextafter(smallestFast, T(1)),
          L::max(),
          -L::max(),
          L::infinity(),
          -L::infinity(),
          L::quiet_NaN(),
          -L::quiet_NaN(),
          nanWithPayload,
          -nanWithPayload,
          signalingNan,
          L::infinity() - L::infinity(),  // the spread of an overflowed square
          L::max() * L::max(),            // an overflowed square
          T(1e30) * T(1e30) - T(1e30) * T(1e30)};
}

// A random dividend of mixed kinds: ordinary values, values on a huge
// offset, any bit pattern (every exponent, NaN payloads, subnormals), values
// at the guard's edges, and exact cancellations.
template <class T>
T mixedDividend(Random& random) {
  using L = std::numeric_limits<T>;
  std::uniform_real_distribution<T> uniform(T(-1), T(1));
  switch (random() % 6) {
    case 0:
      return uniform(random) * T(1000);
    case 1:
      return T(1e8) + uniform(random);
    case 2:
      return std::bit_cast<T>(static_cast<BitsOf<T>>(random()));
    case 3: {
      const T edges[] = {sizeof(T) == 8 ? T(0x1p-960) : T(0x1p-90), L::max(), L::min()};
      T v = edges[random() % 3];
      for (int steps = static_cast<int>(random() % 5); steps > 0; --steps)
        v = std::nextafter(v, random() % 2 ? T(0) : L::infinity());
      return random() % 2 ? v : -v;
    }
    case 4: {
      const T x = uniform(random);
      return x - x;
    }
    default:
      return std::ldexp(uniform(random), static_cast<int>(random() % 600) - 300);
  }
}

// A random count: small ones, any below the float limit, any below 2^32.
uint32_t randomDivisor(Random& random, bool single) {
  switch (random() % 3) {
    case 0:
      return static_cast<uint32_t>(1 + random() % 1000);
    case 1:
      return static_cast<uint32_t>(1 + random() % (uint64_t{1} << 24));
    default:
      return single ? static_cast<uint32_t>(1 + random() % (uint64_t{1} << 24))
                    : static_cast<uint32_t>(1 + random() % 0xFFFFFFFFu);
  }
}

// A count from the environment, or the one CI runs.
uint64_t countFromEnvironment(const char* name, uint64_t otherwise) {
  const char* setting = std::getenv(name);
  return setting != nullptr ? std::strtoull(setting, nullptr, 10) : otherwise;
}

class SharedDivision : public testing::TestWithParam<DivisionCase> {
 protected:
  void SetUp() override {
    kernels_ = stats_test::testKernelsFor(GetParam().path);
    if (kernels_ == nullptr) GTEST_SKIP() << caseName(GetParam()) << ": this processor lacks it";
  }

  template <class T>
  testing::AssertionResult matches(const std::vector<T>& a, uint32_t b) {
    return matchesDivision(kernelsOf<T>(*kernels_), a, b, GetParam().fcn);
  }

  template <class T>
  void everyDivisorUpTo(uint32_t last) {
    Random random(last);
    for (uint32_t b = 1; b <= last; ++b) {
      ASSERT_TRUE(matches(nearMidpointDividends<T>(b, random), b));
    }
  }

  template <class T>
  void randomDivisors(size_t count) {
    Random random(count);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t b = randomDivisor(random, sizeof(T) == 4);
      ASSERT_TRUE(matches(nearMidpointDividends<T>(b, random), b));
    }
  }

  // Each special in every lane of a vector of ordinary dividends (the widest
  // vectors hold sixteen).
  template <class T>
  void specials() {
    constexpr size_t WIDTH = 16;
    const uint32_t divisors[] = {1, 2, 3, 7, 99991, (1u << 24) - 1, 1u << 24, 4294967295u};
    for (T special : specialDividends<T>()) {
      for (size_t lane = 0; lane < WIDTH; ++lane) {
        std::vector<T> a(WIDTH, T(1.5));
        a[lane] = special;
        for (uint32_t b : divisors) ASSERT_TRUE(matches(a, b));
      }
    }
  }

  template <class T>
  void mixedLanes(size_t lanes) {
    constexpr size_t BATCH = 4096;
    Random random(lanes);
    std::vector<T> a(BATCH);
    for (size_t done = 0; done < lanes; done += BATCH) {
      for (T& v : a) v = mixedDividend<T>(random);
      ASSERT_TRUE(matches(a, randomDivisor(random, sizeof(T) == 4)));
    }
  }

  template <class Check>
  void inPrecision(Check check) {
    if (GetParam().single)
      check(float{});
    else
      check(double{});
  }

  const StatsKernels* kernels_ = nullptr;
};

TEST_P(SharedDivision, NearMidpointQuotientsOfEveryDivisorUpToTheBound) {
  const auto last =
      static_cast<uint32_t>(countFromEnvironment("MELQUARVENT_DIVISION_DIVISORS", 100000));
  inPrecision([this, last](auto t) { everyDivisorUpTo<decltype(t)>(last); });
}

TEST_P(SharedDivision, NearMidpointQuotientsOfRandomDivisors) {
  inPrecision([this](auto t) { randomDivisors<decltype(t)>(100000); });
}

TEST_P(SharedDivision, SpecialDividendsInEveryLane) {
  inPrecision([this](auto t) { specials<decltype(t)>(); });
}

TEST_P(SharedDivision, RandomLanesOfMixedData) {
  inPrecision([this](auto t) {
    mixedLanes<decltype(t)>(countFromEnvironment("MELQUARVENT_DIVISION_LANES", 1 << 20));
  });
}

INSTANTIATE_TEST_SUITE_P(Division, SharedDivision, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<DivisionCase>& p) {
                           return caseName(p.param);
                         });

}  // namespace
