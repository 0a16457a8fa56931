// Lane operations of the VEX kernel targets (AVX2, and AVX-512 beside its
// 64-byte vectors): the ordered addition in the VEX encoding, and for the
// 32-byte vectors the fused multiply-adds and the sign masks, one
// instruction each. Included by those targets' headers after their target
// pragma.
#ifndef MELQUARVENT_BLOCK_STATS_LANES_VEX_H
#define MELQUARVENT_BLOCK_STATS_LANES_VEX_H

#include <immintrin.h>

#include "block/stats_lanes.h"
#include "block/stats_ordered_add.h"

namespace {

// What every VEX vector shares: the addition, and shuffles as the compiler
// makes them of the target's instructions; up to four fields of a small
// frame taken apart (block/stats_kernels_running_frame.h).
template <class V>
struct VexLaneOps {
  static constexpr int FIELDS_APART = 4;
  static V add(V a, V b) { return x86OrderedAdd<true>(a, b); }
  template <auto TABLE>
  static V permute(V a, V b) {
    return shuffledBy<TABLE>(a, b);
  }
};

// Four doubles take apart only two fields (and four, a transpose): three
// cost more shuffles across the halves than the rows' gathers, beside the
// divider that a variance's frame waits on.
template <>
struct LaneOps<Double4> : VexLaneOps<Double4> {
  static constexpr int FIELDS_APART = 2;
  static Double4 mulSub(Double4 a, Double4 b, Double4 c) { return _mm256_fmsub_pd(a, b, c); }
  static Double4 negMulAdd(Double4 a, Double4 b, Double4 c) { return _mm256_fnmadd_pd(a, b, c); }
  static int signs(LaneBits<Double4> bits) {
    return _mm256_movemask_pd(__builtin_bit_cast(__m256d, bits));
  }
};
template <>
struct LaneOps<Float8> : VexLaneOps<Float8> {
  static Float8 mulSub(Float8 a, Float8 b, Float8 c) { return _mm256_fmsub_ps(a, b, c); }
  static Float8 negMulAdd(Float8 a, Float8 b, Float8 c) { return _mm256_fnmadd_ps(a, b, c); }
  static int signs(LaneBits<Float8> bits) {
    return _mm256_movemask_ps(__builtin_bit_cast(__m256, bits));
  }
};

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_LANES_VEX_H
