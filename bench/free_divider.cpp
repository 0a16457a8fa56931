// The free divider: the block's own running kernels (sample-based, and
// frames with their table of counts) with every division by a count
// replaced by a multiplication by the count's reciprocal, which takes a multiplier's slot and
// leaves the divider idle. Its quotients are off in the last place and only its time counts: what a
// step costs apart from its divisions (the records' loads, shuffles, sums
// and stores, and the square roots of a standard deviation). Built for AVX2
// and FMA where the processor has them, as the kernels the block runs.
#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "baselines.h"
#include "block/params.h"

#if defined(__x86_64__)
#include "block/stats_target_avx2.h"
#endif

#include "block/stats_kernels_running_frame.h"

namespace bench {

namespace {

using Double4 = double __attribute__((vector_size(32)));
using Float8 = float __attribute__((vector_size(32)));

// A count b that divides by multiplying with its reciprocal y, and the
// division policy that makes it.
template <class V>
struct Reciprocal {
  V b;
  V y;
};
template <class V>
inline V operator/(V a, Reciprocal<V> d) {
  return a * d.y;
}
struct FreeDivision {
  template <class V>
  static Reciprocal<V> divisor(V b) {
    return {b, splat<V>(Elem<V>(1)) / b};
  }
  template <class T>
  static bool covers(uint32_t) {
    return true;
  }
};

// Any count of an ongoing run: the time does not depend on it.
constexpr uint32_t ENTRY = 1000;

template <class Channel, class V>
void step(const Elem<V>* u, double* sums, Elem<V>* y, FreeStep s) {
  using T = Elem<V>;
  constexpr size_t L = LANES<V>;
  const int32_t fcn = s.stdDev ? FCN_STD_DEV : FCN_VARIANCE;
  if (s.rows > 1)
    return runningFrameSharedBlocks<Channel, V, FreeDivision>(u, sums, y, s.rows, s.channels / L,
                                                              ENTRY, fcn);
  const auto n = FreeDivision::divisor(splat<V>(countAs<T>(ENTRY + 1)));
  const auto nMinus1 = FreeDivision::divisor(splat<V>(countAs<T>(ENTRY)));
  if (s.stdDev)
    runningSampleGroups<Channel, V, true>(u, sums, y, s.channels, n, nMinus1);
  else
    runningSampleGroups<Channel, V, false>(u, sums, y, s.channels, n, nMinus1);
}

}  // namespace

void freeDivider(const double* u, double* sums, double* y, FreeStep s) {
  if (s.complex)
    step<ComplexChannel, Double4>(u, sums, y, s);
  else
    step<RealChannel, Double4>(u, sums, y, s);
}

void freeDivider(const float* u, double* sums, float* y, FreeStep s) {
  if (s.complex)
    step<ComplexChannel, Float8>(u, sums, y, s);
  else
    step<RealChannel, Float8>(u, sums, y, s);
}

}  // namespace bench

#if defined(__x86_64__)
#include "block/stats_target_end.h"
#endif
