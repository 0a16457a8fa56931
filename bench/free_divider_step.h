// The free divider's step, for the benchmark's probes of each kernel target
// to instantiate under the target (bench/target_probes.cpp.in): the block's
// running kernels with every division by a count replaced by a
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

// A sample-based step in vectors SampleV, a frame in vectors ColumnV, as
// the block's kernels take them.
template <class Channel, class SampleV, class ColumnV>
void step(const Elem<SampleV>* u, double* sums, Elem<SampleV>* y, FreeStep s) {
  using T = Elem<SampleV>;
  const int32_t fcn = s.stdDev ? FCN_STD_DEV : FCN_VARIANCE;
  if (s.rows > 1) {
    const size_t blocks = s.channels / LANES<ColumnV>;
    // A frame of fewer rows than lanes as the block takes it.
    if (s.rows < static_cast<size_t>(LANES<ColumnV>)) {
      CountTable<ColumnV> table;
      fillCountTable(table, ENTRY, s.rows + 1);
      if (smallFrameRows<Channel, ColumnV>(u, sums, y, s.rows, blocks, false,
                                           tableCountsFrom<ColumnV, FreeDivision>(table), fcn))
        return;
    }
    return runningFrameSharedBlocks<Channel, ColumnV, FreeDivision>(u, sums, y, s.rows, blocks,
                                                                    ENTRY, fcn);
  }
  const auto n = FreeDivision::divisor(splat<SampleV>(countAs<T>(ENTRY + 1)));
  const auto nMinus1 = FreeDivision::divisor(splat<SampleV>(countAs<T>(ENTRY)));
  if (s.stdDev)
    runningSampleGroups<Channel, SampleV, true>(u, sums, y, s.channels, n, nMinus1);
  else
    runningSampleGroups<Channel, SampleV, false>(u, sums, y, s.channels, n, nMinus1);
}

// The step of either channel kind.
template <class SampleV, class ColumnV>
void freeStep(const Elem<SampleV>* u, double* sums, Elem<SampleV>* y, FreeStep s) {
  if (s.complex)
    step<ComplexChannel, SampleV, ColumnV>(u, sums, y, s);
  else
    step<RealChannel, SampleV, ColumnV>(u, sums, y, s);
}

}  // namespace

}  // namespace bench

#endif  // MELQUARVENT_BENCH_FREE_DIVIDER_STEP_H
