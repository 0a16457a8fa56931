// The arithmetic of the statistics, written once for a value V that is
// either an element type T (double or float) or a vector of T: each lane of
// a vector then performs the scalar operations, in the same order, and gives
// the scalar result's bits. Every operation is one rounded IEEE operation in
// T, in the order written; the sums are plain one-pass sums and nothing is
// clamped. A channel's sums name their channel kind (block/stats_records.h),
// which says how a sample and a sum are squared.
//
// Internal linkage, like the kernels that use these formulas: each source
// file compiles them under its own instruction set.
#ifndef MELQUARVENT_BLOCK_STAT_FORMULAS_H
#define MELQUARVENT_BLOCK_STAT_FORMULAS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "block/params.h"

namespace {

// The divisors n and n - 1 are a V, or a divisor type D shared by every
// lane and channel of a step whose quotient a / d is the correctly rounded
// one (block/stats_shared_division.h).

// sumSq - |sum|^2 / n: the sum of squared deviations, (n - 1) times the
// sample variance, from the sum of squares and the squared sum.
template <class V, class D>
inline V spreadFrom(V sumSq, V squaredSum, D n) {
  return sumSq - squaredSum / n;
}

// The sample variance from its spread, divisor n - 1.
template <class V, class D>
inline V varianceFrom(V spread, D nMinus1) {
  return spread / nMinus1;
}

// The square of a channel's sum, as its kind squares a sample.
template <class Sums>
inline auto squaredSumOf(const Sums& sums) {
  using Channel = typename Sums::Channel;
  return Channel::squareOf(Channel::sumOf(sums));
}

// The spread of a channel's n samples.
template <class Sums, class D>
inline typename Sums::Value spreadOf(const Sums& sums, D n) {
  return spreadFrom(sums.sumSq, squaredSumOf(sums), n);
}

// The sample variance of n samples with divisor n - 1, both given in T.
template <class Sums, class D>
inline typename Sums::Value varianceOf(const Sums& sums, D n, D nMinus1) {
  return varianceFrom(spreadOf(sums, n), nMinus1);
}

// The correctly rounded square root of every lane; the compiler makes one
// vector instruction of it where the target has one.
template <class V>
inline V squareRootOf(V v) {
  if constexpr (std::is_floating_point_v<V>) {
    return std::sqrt(v);
  } else {
    V r;
    for (size_t i = 0; i < sizeof v / sizeof v[0]; ++i) r[i] = std::sqrt(v[i]);
    return r;
  }
}

// The requested statistic from a variance; a slightly negative variance
// gives a NaN standard deviation.
template <class V>
inline V statisticOf(V variance, int32_t fcn) {
  return fcn == FCN_STD_DEV ? squareRootOf(variance) : variance;
}

// A running count n >= 1 in element type T, and n - 1 formed in unsigned
// arithmetic, so that counts above 2^31 - 1 stay positive.
template <class T>
inline T countAs(uint32_t n) {
  return static_cast<T>(n);
}
template <class T>
inline T countLessOneAs(uint32_t n) {
  return static_cast<T>(n - 1u);
}

// A running statistic with n >= 2 counted unsigned.
template <class Sums, class T = typename Sums::Value>
inline T runningStatistic(const Sums& sums, uint32_t n, int32_t fcn) {
  return statisticOf(varianceOf(sums, countAs<T>(n), countLessOneAs<T>(n)), fcn);
}

// A frame row's running statistic: 0 for a channel's first sample, which
// has no spread yet.
template <class Sums, class T = typename Sums::Value>
inline T frameRowStatistic(const Sums& sums, uint32_t n, int32_t fcn) {
  return n == 1 ? T(0) : runningStatistic(sums, n, fcn);
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STAT_FORMULAS_H
