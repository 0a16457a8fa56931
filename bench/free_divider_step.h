// The free divider's step over a vector type V, for the source file of each
// kernel target to instantiate under its target (bench/free_divider.cpp):
// the block's running kernels with every division by a count replaced by a
// multiplication by the count's reciprocal.
#ifndef MELQUARVENT_BENCH_FREE_DIVIDER_STEP_H
#define MELQUARVENT_BENCH_FREE_DIVIDER_STEP_H

#include "baselines.h"
#include "block/params.h"
#include "block/stats_kernels_running_frame.h"

namespace bench {

namespace {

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

// The step of either channel kind.
template <class V>
void freeStep(const Elem<V>* u, double* sums, Elem<V>* y, FreeStep s) {
  if (s.complex)
    step<ComplexChannel, V>(u, sums, y, s);
  else
    step<RealChannel, V>(u, sums, y, s);
}

}  // namespace

}  // namespace bench

#endif  // MELQUARVENT_BENCH_FREE_DIVIDER_STEP_H
