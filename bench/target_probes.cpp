// The probes of every kernel target of the plug-in that this build has, and
// the free divider of the path the block runs.
#include "target_probes.h"

#include "block/stats_kernel_targets.h"

namespace bench {

#define MELQUARVENT_DECLARE_PROBES(name, NAME) extern const TargetProbes NAME##_PROBES;
MELQUARVENT_PLUGIN_KERNEL_TARGETS(MELQUARVENT_DECLARE_PROBES)

const TargetProbes* probesFor(KernelPath path) {
  switch (path) {
#define MELQUARVENT_PROBES_CASE(name, NAME) \
  case KERNEL_PATH_##NAME:                  \
    return &NAME##_PROBES;
    MELQUARVENT_PLUGIN_KERNEL_TARGETS(MELQUARVENT_PROBES_CASE)
    default:
      return nullptr;
  }
}

namespace {

// The block runs the kernels of one of the plug-in's paths.
const TargetProbes& blockPathProbes() {
  static const TargetProbes& probes = *probesFor(widestStatsKernels().path);
  return probes;
}

}  // namespace

// The free divider of the kernel path the block runs.
void freeDivider(const double* u, double* sums, double* y, FreeStep step) {
  blockPathProbes().freeDivider(u, sums, y, step);
}
void freeDivider(const float* u, double* sums, float* y, FreeStep step) {
  blockPathProbes().freeDividerSingle(u, sums, y, step);
}

}  // namespace bench
