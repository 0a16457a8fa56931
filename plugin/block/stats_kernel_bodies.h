// The statistics kernels written once over a channel kind and a vector type
// V of L lanes, for the source file of each instruction set to instantiate
// under its own target. Everything they use has internal linkage, so that no
// function built for one instruction set can stand in for another's at link
// time.
//
// Columns (non-running, frame-based) or channels (sample-based) go into the
// lanes of a vector; within a lane the operations are those of the scalar
// formulas, in the same order, so each lane gives the scalar result's bits.
// The layers: lane primitives (stats_lanes.h), the formulas
// (stat_formulas.h), the channel kinds and their records (stats_records.h),
// the division by the counts a step shares (stats_division.h, and
// stats_shared_division.h where the target has fused multiply-adds), and
// one header per kernel family.
#ifndef MELQUARVENT_BLOCK_STATS_KERNEL_BODIES_H
#define MELQUARVENT_BLOCK_STATS_KERNEL_BODIES_H

#include "block/stats_division.h"
#include "block/stats_kernels.h"
#include "block/stats_kernels_non_running.h"
#include "block/stats_kernels_running_frame.h"
#include "block/stats_kernels_running_sample.h"
#include "block/stats_records.h"

namespace {

// The lane counts the kernels are written for: those of the transposes in
// stats_lanes.h.
template <class V>
inline constexpr bool KERNEL_LANES = LANES<V> == 2 || LANES<V> == 4 || LANES<V> == 8;

template <class V, class Division = TrueDivision>
constexpr StatsKernelsOf<Elem<V>> kernelsOver() {
  static_assert(KERNEL_LANES<V>, "the kernels take vectors of 2, 4 or 8 lanes");
  return {nonRunning<RealChannel, V>,
          nonRunning<ComplexChannel, V>,
          runningSample<RealChannel, V, Division>,
          runningSample<ComplexChannel, V, Division>,
          runningFrame<RealChannel, V, Division>,
          runningFrame<ComplexChannel, V, Division>,
          sharedQuotients<V, Division>};
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_KERNEL_BODIES_H
