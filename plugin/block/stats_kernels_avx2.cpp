// The statistics kernels for x86-64 processors with AVX2 and FMA: vectors of
// four doubles and of eight floats; the
// running kernels divide by the step's shared counts with fused
// multiply-adds (block/stats_shared_division.h). Every function
// after the target line below is built for AVX2 and FMA and has internal linkage;
// every header with functions of external linkage, the standard library's
// among them, comes first, so that those functions stay portable wherever
// the linker takes them from.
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

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC target("avx2,fma")
#endif

#include "block/stats_kernel_bodies.h"
#include "block/stats_shared_division.h"

namespace {
using Double4 = double __attribute__((vector_size(32)));
using Float8 = float __attribute__((vector_size(32)));
}  // namespace

extern constinit const StatsKernels AVX2_STATS_KERNELS = {
    "avx2", kernelsOver<Double4, SharedDivision>(), kernelsOver<Float8, SharedDivision>()};

#if defined(__clang__)
#pragma clang attribute pop
#endif

#endif  // __x86_64__
