// The AVX2 kernel target: x86-64 processors with AVX2 and FMA, vectors of
// four doubles and of eight floats. A kernel source file includes it after
// every header with functions of external linkage (the standard library's
// among them), so that those stay portable wherever the linker takes them
// from, and ends with block/stats_target_end.h.
#ifndef MELQUARVENT_BLOCK_STATS_TARGET_AVX2_H
#define MELQUARVENT_BLOCK_STATS_TARGET_AVX2_H

#define MELQUARVENT_VEX_LANES 1

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC target("avx2,fma")
#endif

namespace {
using TargetDouble = double __attribute__((vector_size(32)));
using TargetFloat = float __attribute__((vector_size(32)));
}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_TARGET_AVX2_H
