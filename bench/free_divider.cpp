// The free divider: the block's own running kernels (sample-based, and
// frames with their table of counts) with every division by a count
// replaced by a multiplication by the count's reciprocal, which takes a
// multiplier's slot and leaves the divider idle. Its quotients are off in the
// last place and only its time counts: what a step costs apart from its
// divisions (the records' loads, shuffles, sums and stores, and the square
// roots of a standard deviation). Built for the kernel path the block runs:
// this file for AVX2 and FMA, as the block's AVX2 kernels, and it chooses.
#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "baselines.h"
#include "block/params.h"
#include "block/stats_kernels.h"
#include "free_divider_paths.h"

#if defined(__x86_64__)
// clang-format off
#include "block/stats_target_avx2.h"
#include "free_divider_step.h"
// clang-format on

namespace bench {

void freeDividerAvx2(const double* u, double* sums, double* y, FreeStep s) {
  freeStep<TargetDouble>(u, sums, y, s);
}
void freeDividerAvx2(const float* u, double* sums, float* y, FreeStep s) {
  freeStep<TargetFloat>(u, sums, y, s);
}

}  // namespace bench

#include "block/stats_target_end.h"
#endif  // __x86_64__

namespace bench {

// The free divider of the kernel path the block runs.
void freeDivider(const double* u, double* sums, double* y, FreeStep s) {
  if (&widestStatsKernels() == statsKernelsFor(KERNEL_PATH_AVX512))
    return freeDividerAvx512(u, sums, y, s);
  freeDividerAvx2(u, sums, y, s);
}
void freeDivider(const float* u, double* sums, float* y, FreeStep s) {
  if (&widestStatsKernels() == statsKernelsFor(KERNEL_PATH_AVX512))
    return freeDividerAvx512(u, sums, y, s);
  freeDividerAvx2(u, sums, y, s);
}

}  // namespace bench
