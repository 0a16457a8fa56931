// Correctly rounded division by a divisor that every lane shares, without a
// division per lane: for processors with fused multiply-adds (x86 FMA3).
// The reciprocal y = RN(1/b) is taken once per step by a true division;
// each quotient a / b then costs one multiply and four fused multiply-adds,
// and it is RN(a / b), the bits of the division:
//
//   q0 = RN(a y)
//   r0 = RN(q0 b - a)     fmsub
//   q1 = RN(q0 - r0 y)    fnmadd
//   r1 = q1 b - a         fmsub, exact
//   q2 = RN(q1 - r1 y)    fnmadd = RN(a / b)
//
// Why (precision p, u = 2^-p; b an integer count, 1 <= b < 2^32 in double,
// b <= 2^24 in float, so that b and y are exact or normal):
// - y = RN(1/b) lies within half an ulp of 1/b, and |1 - b y| < 2^-p: for a
//   power of two y is exact, and otherwise 1/b is no midpoint.
// - q0 = (a/b)(1 + d)(1 + e) with |d|, |e| <= u, so |q0 - a/b| < 2 ulp(a/b).
//   With r0 = (q0 b - a)(1 + h), |h| <= u, the value rounded into q1 is
//   a/b - (q0 - a/b) t, where b y (1 + h) = 1 + t, |t| < 2u + u^2: within
//   5u ulp(a/b) of a/b, so q1 = RN of it lies within one ulp of a/b; q1 is
//   a faithful quotient.
// - The remainder of a faithful quotient, a - b q1, is a floating-point
//   number (J.-M. Muller et al., Handbook of Floating-Point Arithmetic,
//   the exact-remainder property of division), so r1 is exact.
// - Markstein's theorem (P. Markstein, 1990; same Handbook): with y within
//   half an ulp of 1/b and q1 faithful, RN(q1 + (a - b q1) y) = RN(a / b).
// Both results need every step in the normal range, or exact in the
// subnormal one: a lane qualifies when a = +-0 or 2^-960 <= |a| <= DBL_MAX
// (2^-90 <= |a| <= FLT_MAX in float). Then a/b, q0, q1 and y are normal and
// q b - a is a multiple of 2^(e(a) - 2p + 1) >= 2^-1065 (2^-137 in float):
// where it is subnormal it is exact, and elsewhere it rounds as above. Zeros give q0 = r0 = q1 = r1
// = +-0 and keep the sign of a, because r0 and r1 are formed as q b - a, never as a - q b: x - x is
// +0, and -0 - (+0) stays -0. A vector with any other lane (subnormal or tiny a, an infinity, a
// NaN, an overflowed square) is divided by b instead.
//
// The fused operations are written as the instruction set's own: the build
// never contracts, and the signs and order above are the ones the compiler
// emits (vfmsub, vfnmadd).
#ifndef MELQUARVENT_BLOCK_STATS_SHARED_DIVISION_H
#define MELQUARVENT_BLOCK_STATS_SHARED_DIVISION_H

#if defined(__x86_64__)

#include <immintrin.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "block/stats_lanes.h"

namespace {

// a b - c and c - a b, each rounded once.
template <class V>
inline V fusedMulSub(V a, V b, V c) {
  if constexpr (std::is_same_v<Elem<V>, double> && LANES<V> == 4)
    return _mm256_fmsub_pd(a, b, c);
  else if constexpr (std::is_same_v<Elem<V>, double> && LANES<V> == 2)
    return _mm_fmsub_pd(a, b, c);
  else if constexpr (LANES<V> == 8)
    return _mm256_fmsub_ps(a, b, c);
  else
    return _mm_fmsub_ps(a, b, c);
}
template <class V>
inline V fusedNegMulAdd(V a, V b, V c) {
  if constexpr (std::is_same_v<Elem<V>, double> && LANES<V> == 4)
    return _mm256_fnmadd_pd(a, b, c);
  else if constexpr (std::is_same_v<Elem<V>, double> && LANES<V> == 2)
    return _mm_fnmadd_pd(a, b, c);
  else if constexpr (LANES<V> == 8)
    return _mm256_fnmadd_ps(a, b, c);
  else
    return _mm_fnmadd_ps(a, b, c);
}

// The smallest and largest magnitude of a dividend the fast quotient takes.
template <class T>
inline constexpr T SMALLEST_FAST_DIVIDEND = sizeof(T) == 8 ? T(0x1p-960) : T(0x1p-90);
template <class T>
inline constexpr T LARGEST_FAST_DIVIDEND = sizeof(T) == 8 ? T(DBL_MAX) : T(FLT_MAX);

// The sign bits of a vector's lanes, as a vector of integer lanes.
template <class V>
using LaneBits = decltype(std::declval<V>() == std::declval<V>());

// Every lane of a is +-0 or within the fast dividends.
template <class V>
inline bool takesFastQuotient(V a) {
  using T = Elem<V>;
  using Bits = LaneBits<V>;
  const Bits sign = splat<Bits>(std::numeric_limits<Elem<Bits>>::min());
  const V magnitude = __builtin_bit_cast(V, __builtin_bit_cast(Bits, a) & ~sign);
  // NaN lanes fail both range tests.
  const Bits large = magnitude >= splat<V>(SMALLEST_FAST_DIVIDEND<T>);
  const Bits finite = magnitude <= splat<V>(LARGEST_FAST_DIVIDEND<T>);
  const Bits fast = (large & finite) | (a == splat<V>(T(0)));
  if constexpr (std::is_same_v<T, double> && LANES<V> == 4)
    return _mm256_movemask_pd(__builtin_bit_cast(__m256d, fast)) == 0xF;
  else if constexpr (std::is_same_v<T, double> && LANES<V> == 2)
    return _mm_movemask_pd(__builtin_bit_cast(__m128d, fast)) == 0x3;
  else if constexpr (LANES<V> == 8)
    return _mm256_movemask_ps(__builtin_bit_cast(__m256, fast)) == 0xFF;
  else
    return _mm_movemask_ps(__builtin_bit_cast(__m128, fast)) == 0xF;
}

// RN(a / b) from y = RN(1 / b), as above.
template <class V>
inline V sharedQuotient(V a, V b, V y) {
  const V q0 = a * y;
  const V r0 = fusedMulSub(q0, b, a);
  const V q1 = fusedNegMulAdd(r0, y, q0);
  const V r1 = fusedMulSub(q1, b, a);
  return fusedNegMulAdd(r1, y, q1);
}

// A count b shared by every lane, with its reciprocal.
template <class V>
struct SharedDivisor {
  V b;
  V y;
};

template <class V>
inline V operator/(V a, const SharedDivisor<V>& d) {
  if (__builtin_expect(takesFastQuotient(a), 1)) return sharedQuotient(a, d.b, d.y);
  return a / d.b;
}

struct SharedDivision {
  template <class V>
  static SharedDivisor<V> divisor(V b) {
    return {b, splat<V>(Elem<V>(1)) / b};
  }
  // Counts up to 2^24 in float, which holds every smaller count exactly;
  // any count in double.
  template <class T>
  static bool covers(uint32_t n) {
    return sizeof(T) == 8 || n <= (uint32_t{1} << 24);
  }
};

}  // namespace

#endif  // __x86_64__

#endif  // MELQUARVENT_BLOCK_STATS_SHARED_DIVISION_H
