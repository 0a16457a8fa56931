// The AVX-512 kernel target: x86-64 processors with AVX-512 F, DQ and VL,
// whose operating system keeps the opmask and ZMM state, and with AVX2 and
// FMA; vectors of eight doubles, and of eight floats, for which the float
// kernels have no wider transposes. Included as block/stats_target_avx2.h
// is.
#ifndef MELQUARVENT_BLOCK_STATS_TARGET_AVX512_H
#define MELQUARVENT_BLOCK_STATS_TARGET_AVX512_H

#define MELQUARVENT_VEX_LANES 1

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))), \
                             apply_to = function)
#else
#pragma GCC target("avx512f,avx512dq,avx512vl,avx2,fma")
#endif

namespace {
using TargetDouble = double __attribute__((vector_size(64)));
using TargetFloat = float __attribute__((vector_size(32)));
}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_TARGET_AVX512_H
