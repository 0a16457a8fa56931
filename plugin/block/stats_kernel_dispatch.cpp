// The choice of kernels: the widest instruction set that both this build and
// this processor have. The processor's features are the ones the runtime
// read once at load time. A build with MELQUARVENT_PORTABLE_KERNELS_ONLY
// defined has the portable kernels alone: the tests build the block so a
// second time, to compare its bits with the default build's.
#include "block/stats_kernels.h"

#if defined(__x86_64__) && !defined(MELQUARVENT_PORTABLE_KERNELS_ONLY)
#define MELQUARVENT_HAS_AVX2_KERNELS 1
#endif

extern const StatsKernels PORTABLE_STATS_KERNELS;
#if defined(MELQUARVENT_HAS_AVX2_KERNELS)
extern const StatsKernels AVX2_STATS_KERNELS;

namespace {

// The AVX2 kernels need FMA too.
bool runsAvx2Kernels() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

}  // namespace
#endif

const StatsKernels* statsKernelsFor(KernelPath path) {
  switch (path) {
    case KERNEL_PATH_PORTABLE:
      return &PORTABLE_STATS_KERNELS;
    case KERNEL_PATH_AVX2:
#if defined(MELQUARVENT_HAS_AVX2_KERNELS)
      if (runsAvx2Kernels()) return &AVX2_STATS_KERNELS;
#endif
      return nullptr;
    default:
      return nullptr;
  }
}

const StatsKernels& widestStatsKernels() {
#if defined(MELQUARVENT_HAS_AVX2_KERNELS)
  if (runsAvx2Kernels()) return AVX2_STATS_KERNELS;
#endif
  return PORTABLE_STATS_KERNELS;
}
