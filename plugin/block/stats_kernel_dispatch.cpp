// The choice of kernels: the widest instruction set that both this build and
// this processor have. The processor's features are the ones the runtime
// read once at load time; nothing is cached here.
#include "block/stats_kernels.h"

extern const StatsKernels PORTABLE_STATS_KERNELS;
#if defined(__x86_64__)
extern const StatsKernels AVX2_STATS_KERNELS;
#endif

const StatsKernels* statsKernelsFor(KernelPath path) {
  switch (path) {
    case KERNEL_PATH_PORTABLE:
      return &PORTABLE_STATS_KERNELS;
    case KERNEL_PATH_AVX2:
#if defined(__x86_64__)
      if (__builtin_cpu_supports("avx2")) return &AVX2_STATS_KERNELS;
#endif
      return nullptr;
    default:
      return nullptr;
  }
}

const StatsKernels& widestStatsKernels() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return AVX2_STATS_KERNELS;
#endif
  return PORTABLE_STATS_KERNELS;
}
