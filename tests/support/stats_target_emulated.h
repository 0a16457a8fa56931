// The emulated kernel target, for the tests alone: the 64-byte targets'
// vectors, division and record shuffles (block/stats_target_wide.h, the
// AVX-512 target's) with lane operations of portable code, lane by lane: the
// ordered addition a loop of the baseline's in lane order, the fused
// operations each lane's correctly rounded fused multiply-add (kept from the
// compiler's folding), the sign mask
// a loop, a shuffle by a table a loop over the table's lanes (each as the
// two-vector permutes of AVX-512 take them). Every other operation is the
// compiler's vector arithmetic, the same IEEE operation in every lane as on
// any target. So the AVX-512 kernels' logic runs, and is compared bit for
// bit with the other paths, on any processor. Included as the plug-in's
// target headers are (block/stats_target_avx2.h).
#ifndef MELQUARVENT_TESTS_STATS_TARGET_EMULATED_H
#define MELQUARVENT_TESTS_STATS_TARGET_EMULATED_H

#ifdef MELQUARVENT_BLOCK_STATS_LANES_H
#error "a kernel target's header comes before the kernels' own headers"
#endif

#include "block/stats_lanes.h"
#include "block/stats_target_wide.h"

namespace {

// A fused result as it was rounded: the compiler, which may fold the
// negation of a fused multiply-add into its operands (turning a zero's sign),
// sees through none.
template <class T>
inline T asRounded(T v) {
#if defined(__x86_64__)
  __asm__("" : "+x"(v));
#else
  __asm__("" : "+m"(v));
#endif
  return v;
}

template <class V>
struct EmulatedLaneOps {
  static constexpr int L = LANES<V>;
  static constexpr int FIELDS_APART = 4;

  static V add(V a, V b) {
    V r;
    for (int i = 0; i < L; ++i) r[i] = baselineOrderedAdd(a[i], b[i]);
    return r;
  }
  static V mulSub(V a, V b, V c) {
    V r;
    for (int i = 0; i < L; ++i) r[i] = asRounded(std::fma(a[i], b[i], -c[i]));
    return r;
  }
  static V negMulAdd(V a, V b, V c) {
    V r;
    for (int i = 0; i < L; ++i) r[i] = asRounded(std::fma(-a[i], b[i], c[i]));
    return r;
  }
  static int signs(LaneBits<V> bits) {
    int mask = 0;
    for (int i = 0; i < L; ++i)
      if (bits[i] < 0) mask |= 1 << i;
    return mask;
  }
  template <auto TABLE>
  static V permute(V a, V b) {
    V r;
    for (int i = 0; i < L; ++i) {
      const int lane = TABLE.lane[i];
      r[i] = lane < L ? a[lane] : b[lane - L];
    }
    return r;
  }
};

template <>
struct LaneOps<Double8> : EmulatedLaneOps<Double8> {};
template <>
struct LaneOps<Float16> : EmulatedLaneOps<Float16> {};
template <>
struct LaneOps<Float8> : EmulatedLaneOps<Float8> {};

using KernelTarget = WideKernelTarget;

}  // namespace

#endif  // MELQUARVENT_TESTS_STATS_TARGET_EMULATED_H
