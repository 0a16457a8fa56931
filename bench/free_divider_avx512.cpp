// The free divider (bench/free_divider.cpp) built for AVX-512, as the
// block's AVX-512 kernels: eight doubles, eight floats.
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
#include "block/stats_target_avx512.h"
#include "free_divider_step.h"
// clang-format on

namespace bench {

void freeDividerAvx512(const double* u, double* sums, double* y, FreeStep s) {
  freeStep<TargetDouble>(u, sums, y, s);
}
void freeDividerAvx512(const float* u, double* sums, float* y, FreeStep s) {
  freeStep<TargetFloat>(u, sums, y, s);
}

}  // namespace bench

#include "block/stats_target_end.h"
#endif  // __x86_64__
