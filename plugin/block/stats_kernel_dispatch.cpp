// The choice of kernels: the widest instruction set that both this build and
// this processor have, with the state of its registers kept by the operating
// system. The processor's features are read once, on the first look-up, and
// held as a constant. A build with MELQUARVENT_PORTABLE_KERNELS_ONLY
// defined has the portable kernels alone: the tests build the block so a
// second time, to compare its bits with the default build's.
#include "block/stats_kernels.h"

#if defined(__x86_64__) && !defined(MELQUARVENT_PORTABLE_KERNELS_ONLY)
#define MELQUARVENT_HAS_X86_KERNELS 1
#include <cpuid.h>
#endif

extern const StatsKernels PORTABLE_STATS_KERNELS;
#if defined(MELQUARVENT_HAS_X86_KERNELS)
extern const StatsKernels AVX2_STATS_KERNELS;
extern const StatsKernels AVX512_STATS_KERNELS;
#endif

namespace {

// The kernel paths this processor and its operating system run.
struct PathSupport {
  bool runs[KERNEL_PATH_COUNT];
};

#if defined(MELQUARVENT_HAS_X86_KERNELS)
// The register state the operating system saves (XCR0): SSE and AVX state,
// and in addition the opmask, upper ZMM and ZMM16-31 state.
constexpr uint64_t YMM_STATE = 0x6;
constexpr uint64_t ZMM_STATE = 0xE6;

uint64_t savedRegisterState() {
  uint32_t low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<uint64_t>(high) << 32) | low;
}

PathSupport readPathSupport() {
  PathSupport support{};
  support.runs[KERNEL_PATH_PORTABLE] = true;
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return support;
  const bool fma = (c & bit_FMA) && (c & bit_AVX);
  const uint64_t state = savedRegisterState();
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return support;
  const bool avx2 = fma && (b & bit_AVX2) && (state & YMM_STATE) == YMM_STATE;
  support.runs[KERNEL_PATH_AVX2] = avx2;
  support.runs[KERNEL_PATH_AVX512] = avx2 && (b & bit_AVX512F) && (b & bit_AVX512DQ) &&
                                     (b & bit_AVX512VL) && (state & ZMM_STATE) == ZMM_STATE;
  return support;
}
#else
PathSupport readPathSupport() {
  PathSupport support{};
  support.runs[KERNEL_PATH_PORTABLE] = true;
  return support;
}
#endif

const PathSupport& pathSupport() {
  static const PathSupport support = readPathSupport();
  return support;
}

// The kernels of each path in this build, widest first.
struct KernelTarget {
  KernelPath path;
  const StatsKernels* kernels;
};
constexpr KernelTarget TARGETS[] = {
#if defined(MELQUARVENT_HAS_X86_KERNELS)
    {KERNEL_PATH_AVX512, &AVX512_STATS_KERNELS},
    {KERNEL_PATH_AVX2, &AVX2_STATS_KERNELS},
#endif
    {KERNEL_PATH_PORTABLE, &PORTABLE_STATS_KERNELS},
};

const StatsKernels& widestRunning() {
  for (const KernelTarget& target : TARGETS)
    if (pathSupport().runs[target.path]) return *target.kernels;
  return PORTABLE_STATS_KERNELS;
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
