// The statistics kernels for x86-64 processors with AVX-512 (F, DQ and VL).
#if defined(__x86_64__)

#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "block/params.h"
#include "block/stats_kernels.h"
#include "block/work_layout.h"
// After every header above: the functions from here on are the target's.
// clang-format off
#include "block/stats_target_avx512.h"
#include "block/stats_kernel_table.h"
// clang-format on

extern constinit const StatsKernels AVX512_STATS_KERNELS = targetKernels("avx512");

#include "block/stats_target_end.h"

#endif  // __x86_64__
