// The statistics kernels written once over a channel kind and a vector type
// V of L lanes, for the source file of each kernel target to instantiate
// under its own instruction set. Everything they use has internal linkage,
// so that no function built for one instruction set can stand in for
// another's at link time.
//
// Columns (non-running, frame-based) or channels (sample-based) go into the
// lanes of a vector; within a lane the operations are those of the scalar
// formulas, in the same order, so each lane gives the scalar result's bits.
// The layers: lane primitives and the target's lane operations
// (stats_lanes.h), interleaved fields and the target's record shuffles
// (stats_fields.h, stats_record_shuffles.h), the formulas
// (stat_formulas.h), the channel kinds and their records (stats_records.h),
// the division by the counts a step shares (stats_division.h, and
// stats_shared_division.h where the target has fused multiply-adds), and one
// header per kernel family.
//
// A kernel's loop over vectors (the groups of channels, the blocks of
// columns, the quotients) is flattened: everything it calls is inlined into
// it, so that its lanes stay in registers however many kernels a source file
// builds (the compiler's budget for inlining in a file runs out long
// before). A frame's block of columns is left to the compiler, which inlines
// its rows' work and allocates its registers better on its own.
#ifndef MELQUARVENT_BLOCK_STATS_KERNEL_BODIES_H
#define MELQUARVENT_BLOCK_STATS_KERNEL_BODIES_H

#include "block/stats_division.h"
#include "block/stats_kernels.h"
#include "block/stats_kernels_non_running.h"
#include "block/stats_kernels_running_frame.h"
#include "block/stats_kernels_running_sample.h"
#include "block/stats_records.h"

namespace {

// The kernels of one element type: the sample-based ones over vectors
// SampleV, those that transpose columns over ColumnV (whose frames of one
// row after the first are sample-based steps over SampleV).
template <class SampleV, class ColumnV, class Division>
constexpr StatsKernelsOf<Elem<SampleV>> kernelsOver() {
  static_assert(std::is_same_v<Elem<SampleV>, Elem<ColumnV>>, "one element type");
  return {LANES<SampleV>,
          LANES<ColumnV>,
          nonRunning<RealChannel, ColumnV>,
          nonRunning<ComplexChannel, ColumnV>,
          runningSample<RealChannel, SampleV, Division>,
          runningSample<ComplexChannel, SampleV, Division>,
          runningFrame<RealChannel, ColumnV, SampleV, Division>,
          runningFrame<ComplexChannel, ColumnV, SampleV, Division>,
          sharedQuotients<SampleV, Division>};
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_KERNEL_BODIES_H
