// The statistics kernels for x86-64 processors with AVX2 and FMA.
#include "block/stats_target_prelude.h"
#include "block/stats_x86_features.h"

#if defined(__x86_64__)

namespace {
bool avx2RunsHere() {
  return x86Features().vex;
}
}  // namespace

// After every header above: the functions from here on are the target's.
// clang-format off
#include "block/stats_target_avx2.h"
#include "block/stats_kernel_table.h"
// clang-format on

extern constinit const StatsKernels AVX2_STATS_KERNELS =
    targetKernels<KernelTarget>(KERNEL_PATH_AVX2, avx2RunsHere);

#include "block/stats_target_end.h"

#endif  // __x86_64__
