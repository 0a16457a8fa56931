// The AVX-512 kernel target: x86-64 processors with AVX-512 F, DQ and VL,
// whose operating system keeps the opmask and ZMM state, and with AVX2 and
// FMA. Included as block/stats_target_avx2.h is.
//
// Its vector types, division and record shuffles are those of every 64-byte
// target (block/stats_target_wide.h); here are its lane operations, one
// instruction each (the ordered addition and the 32-byte vectors' in
// block/stats_lanes_vex.h). The tests' emulated target computes the same
// with portable code.
#ifndef MELQUARVENT_BLOCK_STATS_TARGET_AVX512_H
#define MELQUARVENT_BLOCK_STATS_TARGET_AVX512_H

#include <immintrin.h>

#ifdef MELQUARVENT_BLOCK_STATS_LANES_H
#error "a kernel target's header comes before the kernels' own headers"
#endif
#define MELQUARVENT_VEX_LANES 1
#define MELQUARVENT_TARGET_PUSHED 1

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))), \
                             apply_to = function)
#else
#pragma GCC target("avx512f,avx512dq,avx512vl,avx2,fma")
#endif

#include "block/stats_lanes.h"
#include "block/stats_lanes_vex.h"
#include "block/stats_target_wide.h"

namespace {

template <>
struct LaneOps<Double8> : VexLaneOps<Double8> {
  static Double8 mulSub(Double8 a, Double8 b, Double8 c) { return _mm512_fmsub_pd(a, b, c); }
  static Double8 negMulAdd(Double8 a, Double8 b, Double8 c) { return _mm512_fnmadd_pd(a, b, c); }
  static int signs(LaneBits<Double8> bits) {
    return _mm512_movepi64_mask(__builtin_bit_cast(__m512i, bits));
  }
};
template <>
struct LaneOps<Float16> : VexLaneOps<Float16> {
  static Float16 mulSub(Float16 a, Float16 b, Float16 c) { return _mm512_fmsub_ps(a, b, c); }
  static Float16 negMulAdd(Float16 a, Float16 b, Float16 c) { return _mm512_fnmadd_ps(a, b, c); }
  static int signs(LaneBits<Float16> bits) {
    return _mm512_movepi32_mask(__builtin_bit_cast(__m512i, bits));
  }
};

using KernelTarget = WideKernelTarget;

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_TARGET_AVX512_H
