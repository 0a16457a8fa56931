// The choice of kernels: the widest target (block/stats_kernel_targets.h)
// that both this build and this processor have. Whether the processor runs
// each target is read once, on the first look-up, and held as a constant. A
// build with MELQUARVENT_PORTABLE_KERNELS_ONLY defined has the targets for
// any processor alone: the tests build the block so a second time, to
// compare its bits with the default build's.
#include <iterator>

#include "block/stats_kernel_targets.h"
#include "block/stats_kernels.h"

#define MELQUARVENT_DECLARE_KERNELS(name, NAME) extern const StatsKernels NAME##_STATS_KERNELS;
MELQUARVENT_PLUGIN_KERNEL_TARGETS(MELQUARVENT_DECLARE_KERNELS)

namespace {

// The kernels of each target in this build, widest first.
struct KernelTarget {
  KernelPath path;
  const StatsKernels* kernels;
};
#define MELQUARVENT_TARGET_ENTRY(name, NAME) {KERNEL_PATH_##NAME, &NAME##_STATS_KERNELS},
constexpr KernelTarget TARGETS[] = {MELQUARVENT_PLUGIN_KERNEL_TARGETS(MELQUARVENT_TARGET_ENTRY)};

// The paths this processor and its operating system run.
struct PathSupport {
  bool runs[KERNEL_PATH_COUNT];
};

PathSupport readPathSupport() {
  PathSupport support{};
  for (const KernelTarget& target : TARGETS) support.runs[target.path] = target.kernels->runsHere();
  return support;
}

const PathSupport& pathSupport() {
  static const PathSupport support = readPathSupport();
  return support;
}

// The last target, built for any processor, runs where none wider does.
const StatsKernels& widestRunning() {
  for (const KernelTarget& target : TARGETS)
    if (pathSupport().runs[target.path]) return *target.kernels;
  return *TARGETS[std::size(TARGETS) - 1].kernels;
}

}  // namespace

const StatsKernels* statsKernelsFor(KernelPath path) {
  for (const KernelTarget& target : TARGETS)
    if (target.path == path && pathSupport().runs[path]) return target.kernels;
  return nullptr;
}

const StatsKernels& widestStatsKernels() {
  static const StatsKernels& widest = widestRunning();
  return widest;
}
