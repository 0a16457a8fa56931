// The kernel table of a target, over the vector types and the division
// policy of its header (stats_target_NAME.h), which the source file
// includes first.
#ifndef MELQUARVENT_BLOCK_STATS_KERNEL_TABLE_H
#define MELQUARVENT_BLOCK_STATS_KERNEL_TABLE_H

#include "block/stats_kernel_bodies.h"
#include "block/stats_kernels.h"

namespace {

// Target gives Double (vectors of doubles), Float (of floats, for the
// sample-based kernels), FloatColumns (of floats, for those that transpose)
// and Division (the policy that divides by a step's shared counts).
template <class Target>
constexpr StatsKernels targetKernels(KernelPath path, bool (*runsHere)()) {
  using Division = typename Target::Division;
  return {path, runsHere, kernelsOver<typename Target::Double, typename Target::Double, Division>(),
          kernelsOver<typename Target::Float, typename Target::FloatColumns, Division>()};
}

// The runsHere of a target of portable code.
inline bool runsOnAnyProcessor() {
  return true;
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_KERNEL_TABLE_H
