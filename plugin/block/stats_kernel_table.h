// The kernel table of an x86 target, over the lane types of the target's
// header (block/stats_target_*.h), which the source file includes first. The
// running kernels divide by the step's shared counts with fused
// multiply-adds (block/stats_shared_division.h).
#ifndef MELQUARVENT_BLOCK_STATS_KERNEL_TABLE_H
#define MELQUARVENT_BLOCK_STATS_KERNEL_TABLE_H

#include "block/stats_kernel_bodies.h"
#include "block/stats_shared_division.h"

namespace {

constexpr StatsKernels targetKernels(const char* name) {
  return {name, kernelsOver<TargetDouble, SharedDivision>(),
          kernelsOver<TargetFloat, SharedDivision>()};
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_KERNEL_TABLE_H
