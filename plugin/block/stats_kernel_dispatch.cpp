// The choice of kernels: the widest instruction set that both this build and
// this processor have, unless the environment asks for the portable kernels
// (MELQUARVENT_KERNELS=portable), for instance to compare the paths. The
// processor's features are the ones the runtime read once at load time; the
// setting is read once, at the first step.
#include <cstdlib>
#include <cstring>

#include "block/stats_kernels.h"

extern const StatsKernels PORTABLE_STATS_KERNELS;
#if defined(__x86_64__)
extern const StatsKernels AVX2_STATS_KERNELS;
#endif

namespace {

// The AVX2 kernels need FMA too.
bool runsAvx2Kernels() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

const StatsKernels& widestAvailable() {
#if defined(__x86_64__)
  if (runsAvx2Kernels()) return AVX2_STATS_KERNELS;
#endif
  return PORTABLE_STATS_KERNELS;
}

}  // namespace

const StatsKernels* statsKernelsFor(KernelPath path) {
  switch (path) {
    case KERNEL_PATH_PORTABLE:
      return &PORTABLE_STATS_KERNELS;
    case KERNEL_PATH_AVX2:
#if defined(__x86_64__)
      if (runsAvx2Kernels()) return &AVX2_STATS_KERNELS;
#endif
      return nullptr;
    default:
      return nullptr;
  }
}

const StatsKernels& statsKernelsForSetting(const char* setting) {
  if (setting != nullptr && std::strcmp(setting, KERNELS_SETTING_PORTABLE) == 0)
    return PORTABLE_STATS_KERNELS;
  return widestAvailable();
}

const StatsKernels& widestStatsKernels() {
  static const StatsKernels& chosen = statsKernelsForSetting(std::getenv(KERNELS_SETTING));
  return chosen;
}
