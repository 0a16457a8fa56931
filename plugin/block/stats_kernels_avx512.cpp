// The statistics kernels for x86-64 processors with AVX-512 (F, DQ and VL).
#include "block/stats_target_prelude.h"
#include "block/stats_x86_features.h"

#if defined(__x86_64__)

namespace {
bool avx512RunsHere() {
  const X86Features features = x86Features();
  return features.vex && features.evex;
}
}  // namespace

// After every header above: the functions from here on are the target's.
// clang-format off
#include "block/stats_target_avx512.h"
#include "block/stats_kernel_table.h"
// clang-format on

extern constinit const StatsKernels AVX512_STATS_KERNELS =
    targetKernels<KernelTarget>(KERNEL_PATH_AVX512, avx512RunsHere);

#include "block/stats_target_end.h"

#endif  // __x86_64__
