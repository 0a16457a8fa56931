// Correctly rounded division by a count that every lane shares, without a
// division per lane: for processors with fused multiply-adds (x86 FMA3).
// The reciprocal y = RN(1/b) is taken once per step by a true division;
// each quotient a / b then costs one multiply and two fused multiply-adds,
// and it is RN(a / b), the bits of the division:
//
//   q0 = RN(a y)
//   r  = q0 b - a         fmsub, exact
//   q  = RN(q0 - r y)     fnmadd = RN(a / b)
//
// Why. Precision p (53, 24); b an integer, 1 <= b < 2^(p - 2), which the
// counts meet in double (below 2^32) and which float counts are held to
// (up to 2^22); Q = a / b; u = ulp(Q) = 2^e, Q in [2^(e + p - 1), 2^(e + p)).
// 1. d = 1 - b y satisfies |d| < 2^-p: y is exact for a power of two, and
//    otherwise 1/b, no dyadic number, lies strictly within half an ulp of y.
// 2. |q0 - Q| < 2u: a y = Q (1 - d) is within Q 2^-p < u of Q, and its
//    rounding adds at most half an ulp of a y, at most u.
// 3. r is exact: b is an integer and ulp(q0) divides ulp(a) (q0 <= a), so
//    r is a multiple of ulp(q0) >= u / 2, and |r| = b |q0 - Q| < 2 b u,
//    fewer than 4b < 2^p units.
// 4. So q0 - r y = Q + (q0 - Q) d exactly before its one rounding, within
//    2u 2^-p of Q.
// 5. Q is at least u / (2b) from every midpoint of its binade: a is a
//    multiple of u (a >= Q), and b m of u / 2 for a midpoint m, so a - b m
//    is a nonzero multiple of u / 2 (a midpoint has p + 1 significant bits,
//    and a, over b's odd part, would need as many).
// Since 2^(1 - p) < 1 / (2b), no midpoint lies between Q and the value
// rounded into q, and q = RN(Q) (the neighbouring binades' midpoints lie
// farther still). The margin is 2^19 in double for every 32-bit count.
//
// The steps need normal values, or exact ones where they are subnormal: a
// lane qualifies when a = +-0 or 2^-960 <= |a| <= DBL_MAX (2^-90 <= |a| <=
// FLT_MAX in float). Then Q, q0 and y are normal, and r, a multiple of
// ulp(q0) >= 2^-1044 (2^-137 in float), is exact even where it is subnormal.
// Zeros give q0 = r = q = +-0 with the sign of a, because r is formed as
// q0 b - a, never as a - q0 b: x - x is +0, and -0 - (+0) stays -0. A vector
// with any other lane (a subnormal or tiny a, an infinity, a NaN, an
// overflowed square) is divided by b instead.
//
// The fused operations are the target's own (LaneOps<V>, block/stats_lanes.h):
// the build never contracts, and the signs and order above are the ones the
// instruction sets take (fmsub, fnmadd). Generic over the vector types of
// every target whose header gives them.
#ifndef MELQUARVENT_BLOCK_STATS_SHARED_DIVISION_H
#define MELQUARVENT_BLOCK_STATS_SHARED_DIVISION_H

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "block/stats_lanes.h"

namespace {

// The smallest and largest magnitude of a dividend the fast quotient takes.
template <class T>
inline constexpr T SMALLEST_FAST_DIVIDEND = sizeof(T) == 8 ? T(0x1p-960) : T(0x1p-90);
template <class T>
inline constexpr T LARGEST_FAST_DIVIDEND = sizeof(T) == 8 ? T(DBL_MAX) : T(FLT_MAX);

// Every lane of a is +-0 or within the fast dividends. The magnitudes'
// bit patterns order as the magnitudes do (NaNs above infinity), so the
// range is two integer differences, negative outside it; zeros, which fall
// below it, are looked for only when the range test fails.
template <class V>
inline bool takesFastQuotient(V a) {
  using T = Elem<V>;
  using Bits = LaneBits<V>;
  using Bit = Elem<Bits>;
  const Bits magnitude = __builtin_bit_cast(Bits, a) & splat<Bits>(std::numeric_limits<Bit>::max());
  const Bits aboveLow = magnitude - splat<Bits>(__builtin_bit_cast(Bit, SMALLEST_FAST_DIVIDEND<T>));
  const Bits belowHigh = splat<Bits>(__builtin_bit_cast(Bit, LARGEST_FAST_DIVIDEND<T>)) - magnitude;
  if (__builtin_expect(signMask<V>(aboveLow | belowHigh) == 0, 1)) return true;
  const Bits outside = (aboveLow | belowHigh) & ~(magnitude == splat<Bits>(Bit(0)));
  return signMask<V>(outside) == 0;
}

// RN(a / b) from y = RN(1 / b), as above.
template <class V>
inline V sharedQuotient(V a, V b, V y) {
  const V q0 = a * y;
  const V r = fusedMulSub(q0, b, a);
  return fusedNegMulAdd(r, y, q0);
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

// The lanes of a vector of BYTES bytes (the widths of x86's vectors) as
// unsigned integers of LANE bytes.
template <size_t LANE, size_t BYTES>
struct UnsignedLanes;
template <>
struct UnsignedLanes<8, 16> {
  using Type = uint64_t __attribute__((vector_size(16)));
};
template <>
struct UnsignedLanes<8, 32> {
  using Type = uint64_t __attribute__((vector_size(32)));
};
template <>
struct UnsignedLanes<8, 64> {
  using Type = uint64_t __attribute__((vector_size(64)));
};
template <>
struct UnsignedLanes<4, 16> {
  using Type = uint32_t __attribute__((vector_size(16)));
};
template <>
struct UnsignedLanes<4, 32> {
  using Type = uint32_t __attribute__((vector_size(32)));
};
template <>
struct UnsignedLanes<4, 64> {
  using Type = uint32_t __attribute__((vector_size(64)));
};

// The dividends of a run of vectors, watched instead of tested a vector at a
// time: per lane the least magnitude less one, unsigned, so that a zero
// wraps to the top and never counts, and the greatest magnitude (the bit
// patterns order as the magnitudes do, NaNs above infinity). If they all
// qualify, every fused quotient of the run had the bits of the division;
// otherwise the run's quotients are taken again by true division. On 64-byte
// vectors a test is an opmask and a branch, which costs more than the two
// unsigned extremes.
template <class V>
struct DividendRange {
  using Bit = std::conditional_t<sizeof(Elem<V>) == 8, uint64_t, uint32_t>;
  using Bits = typename UnsignedLanes<sizeof(Bit), sizeof(V)>::Type;
  Bits lowestLessOne;
  Bits highest;

  // No dividend yet. A function of its own rather than member initialisers:
  // an implicit constructor would be built outside the kernels' target.
  static DividendRange none() {
    return {splat<Bits>(std::numeric_limits<Bit>::max()), splat<Bits>(Bit(0))};
  }

  void watch(V a) {
    const Bits magnitude =
        __builtin_bit_cast(Bits, a) & splat<Bits>(std::numeric_limits<Bit>::max() >> 1);
    const Bits lessOne = magnitude - splat<Bits>(Bit(1));
    lowestLessOne = lessOne < lowestLessOne ? lessOne : lowestLessOne;
    highest = magnitude > highest ? magnitude : highest;
  }
  bool qualifies() const {
    using T = Elem<V>;
    const Bit low = __builtin_bit_cast(Bit, SMALLEST_FAST_DIVIDEND<T>) - 1;
    const Bit high = __builtin_bit_cast(Bit, LARGEST_FAST_DIVIDEND<T>);
    return signMask<V>((lowestLessOne < splat<Bits>(low)) | (highest > splat<Bits>(high))) == 0;
  }
};

// A shared divisor whose quotients are fused without a test, their
// dividends watched in a range that the caller checks.
template <class V>
struct WatchedDivisor {
  V b;
  V y;
  DividendRange<V>* range;
};

template <class V>
inline V operator/(V a, const WatchedDivisor<V>& d) {
  d.range->watch(a);
  return sharedQuotient(a, d.b, d.y);
}

struct SharedDivision {
  template <class V>
  static SharedDivisor<V> divisor(V b) {
    return {b, splat<V>(Elem<V>(1)) / b};
  }
  // Whether runs of vectors V watch their dividends (above) rather than
  // test each vector, for a standard deviation.
  template <class V>
  static constexpr bool WATCHES = sizeof(V) == 64;
  // Whether a variance of vectors V takes its first quotient (the squared
  // sum over n) from the shared divisor, each vector tested, and divides its
  // second (the spread over n - 1) truly: on 64-byte vectors the divider
  // binds a variance's step of real channels, and the fused quotient beside
  // one true division shares the work between the divider and the fused
  // pipes (block/stats_kernels_running_sample.h).
  template <class V>
  static constexpr bool FUSES_VARIANCE = sizeof(V) == 64;
  template <class V>
  using Range = DividendRange<V>;
  template <class V>
  static WatchedDivisor<V> watched(const SharedDivisor<V>& d, DividendRange<V>& range) {
    return {d.b, d.y, &range};
  }
  // The counts below 2^(p - 2): any 32-bit count in double, up to 2^22 in
  // float.
  template <class T>
  static bool covers(uint32_t n) {
    return sizeof(T) == 8 || n <= (uint32_t{1} << 22);
  }
};

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_SHARED_DIVISION_H
