// The free divider: the block's own running sample-based kernel with every
// division by a count replaced by a multiplication by the count's
// reciprocal, which takes a multiplier's slot and leaves the divider idle.
// Its quotients are off in the last place and only its time counts: what a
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

#if defined(__x86_64__) && defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#elif defined(__x86_64__)
#pragma GCC target("avx2,fma")
#endif

#include "block/stats_kernels_running_sample.h"

namespace bench {

namespace {

using Double4 = double __attribute__((vector_size(32)));
using Float8 = float __attribute__((vector_size(32)));

// A count that divides by multiplying with its reciprocal.
template <class V>
struct Reciprocal {
  V y;
};
template <class V>
inline V operator/(V a, Reciprocal<V> d) {
  return a * d.y;
}

// Any count: the time does not depend on it.
constexpr double COUNT = 1000.0;

template <class Channel, class V>
void groups(const Elem<V>* u, double* sums, Elem<V>* y, size_t channels, bool stdDev) {
  using T = Elem<V>;
  const Reciprocal<V> n{splat<V>(T(1) / T(COUNT))};
  const Reciprocal<V> nMinus1{splat<V>(T(1) / T(COUNT - 1.0))};
  if (stdDev)
    runningSampleGroups<Channel, V, true>(u, sums, y, channels, n, nMinus1);
  else
    runningSampleGroups<Channel, V, false>(u, sums, y, channels, n, nMinus1);
}

}  // namespace

void freeDivider(const double* u, double* sums, double* y, size_t channels, bool complex,
                 bool stdDev) {
  if (complex)
    groups<ComplexChannel, Double4>(u, sums, y, channels, stdDev);
  else
    groups<RealChannel, Double4>(u, sums, y, channels, stdDev);
}

void freeDivider(const float* u, double* sums, float* y, size_t channels, bool complex,
                 bool stdDev) {
  if (complex)
    groups<ComplexChannel, Float8>(u, sums, y, channels, stdDev);
  else
    groups<RealChannel, Float8>(u, sums, y, channels, stdDev);
}

}  // namespace bench

#if defined(__x86_64__) && defined(__clang__)
#pragma clang attribute pop
#endif
