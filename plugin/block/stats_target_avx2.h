// The AVX2 kernel target: x86-64 processors with AVX2 and FMA, vectors of
// four doubles and of eight floats, dividing by a step's shared counts with
// fused multiply-adds. A kernel source file includes
// block/stats_target_prelude.h first, then this header, and ends with
// block/stats_target_end.h.
//
// Its record shuffles stay within the 16-byte halves of a vector wherever
// they can (blends, loads of a pair into both halves, extracts of a half):
// shuffles across the halves run on one vector pipe of some processors,
// blends on any.
#ifndef MELQUARVENT_BLOCK_STATS_TARGET_AVX2_H
#define MELQUARVENT_BLOCK_STATS_TARGET_AVX2_H

#include <immintrin.h>

#ifdef MELQUARVENT_BLOCK_STATS_LANES_H
#error "a kernel target's header comes before the kernels' own headers"
#endif
#define MELQUARVENT_VEX_LANES 1
#define MELQUARVENT_TARGET_PUSHED 1

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC target("avx2,fma")
#endif

#include "block/stats_lanes.h"
#include "block/stats_lanes_vex.h"
#include "block/stats_record_shuffles.h"
#include "block/stats_shared_division.h"

namespace {

// {a[0] a[1] | b[2] b[3]}: a blend; left to itself the compiler may take a
// permute across the halves instead.
inline Double4 lowOfFirstHighOfSecond(Double4 a, Double4 b) {
  return __builtin_ia32_blendpd256(a, b, 0xC);
}

// {p[0], p[1], q[0], q[1]}: each pair loaded into both halves (a load with no
// shuffle) and a blend of the halves, instead of an insert across them.
inline Double4 joinPairs(const double* p, const double* q) {
#if defined(__clang__)  // clang picks the broadcast loads itself
  Double2 a, b;
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, q, sizeof b);
  return __builtin_shufflevector(a, b, 0, 1, 2, 3);
#else
  return lowOfFirstHighOfSecond(
      __builtin_ia32_vbroadcastf128_pd256(reinterpret_cast<const Double2*>(p)),
      __builtin_ia32_vbroadcastf128_pd256(reinterpret_cast<const Double2*>(q)));
#endif
}
// The inverse of joinPairs: v's lower pair to p, its upper pair (an extract
// of the upper half) to q.
inline void splitPairs(double* p, double* q, Double4 v) {
  const Double2 a = __builtin_shufflevector(v, v, 0, 1);
  const Double2 b = __builtin_ia32_vextractf128_pd256(v, 1);
  std::memcpy(p, &a, sizeof a);
  std::memcpy(q, &b, sizeof b);
}

// Four channels' records and samples.
template <>
struct RecordShuffles<Double4> {
  static RealSums<Double4> loadReal(const double* record) {
    // {v0 s0 v2 s2} and {v1 s1 v3 s3}
    const Double4 a = joinPairs(record, record + 4), b = joinPairs(record + 2, record + 6);
    return {__builtin_shufflevector(a, b, 0, 4, 2, 6), __builtin_shufflevector(a, b, 1, 5, 3, 7)};
  }
  static void storeReal(double* record, const RealSums<Double4>& s) {
    splitPairs(record, record + 4, __builtin_shufflevector(s.sumVal, s.sumSq, 0, 4, 2, 6));
    splitPairs(record + 2, record + 6, __builtin_shufflevector(s.sumVal, s.sumSq, 1, 5, 3, 7));
  }
  // Four complex records are three vectors, a = {re0 im0 | sq0 re1},
  // b = {im1 sq1 | re2 im2}, c = {sq2 re3 | im3 sq3}: two blends and one swap
  // of halves bring each channel's fields into matching halves, and shuffles
  // within the halves take the fields apart.
  static ComplexSums<Double4> loadComplex(const double* record) {
    const Double4 a = loadVec<Double4>(record), b = loadVec<Double4>(record + 4),
                  c = loadVec<Double4>(record + 8);
    const Double4 x = lowOfFirstHighOfSecond(a, b);               // re0 im0 | re2 im2
    const Double4 y = __builtin_shufflevector(a, c, 2, 3, 4, 5);  // sq0 re1 | sq2 re3
    const Double4 z = lowOfFirstHighOfSecond(b, c);               // im1 sq1 | im3 sq3
    return {__builtin_shufflevector(x, y, 0, 5, 2, 7), __builtin_shufflevector(x, z, 1, 4, 3, 6),
            __builtin_shufflevector(y, z, 0, 5, 2, 7)};
  }
  static void storeComplex(double* record, const ComplexSums<Double4>& s) {
    const Double4 x = __builtin_shufflevector(s.sumRe, s.sumIm, 0, 4, 2, 6);  // re0 im0 | re2 im2
    const Double4 y = __builtin_shufflevector(s.sumSq, s.sumRe, 0, 5, 2, 7);  // sq0 re1 | sq2 re3
    const Double4 z = __builtin_shufflevector(s.sumIm, s.sumSq, 1, 5, 3, 7);  // im1 sq1 | im3 sq3
    storeVec(record, __builtin_shufflevector(x, y, 0, 1, 4, 5));
    storeVec(record + 4, lowOfFirstHighOfSecond(z, x));
    storeVec(record + 8, __builtin_shufflevector(y, z, 2, 3, 6, 7));
  }
  static ComplexValue<Double4> complexSamples(const double* p) {
    // {re0 im0 re2 im2} and {re1 im1 re3 im3}
    const Double4 x02 = joinPairs(p, p + 4), x13 = joinPairs(p + 2, p + 6);
    return {__builtin_shufflevector(x02, x13, 0, 4, 2, 6),
            __builtin_shufflevector(x02, x13, 1, 5, 3, 7)};
  }
};

// Eight floats narrow the real records as they lie, two channels per four
// doubles (one conversion of four), and only then split them into fields
// with shuffles within the halves; they widen four at a time and store the
// upper half by an extract: left to itself GCC widens two floats at a time
// and joins the pairs with inserts.
inline Float4 narrowedRecords(const double* record) {
  return __builtin_convertvector(loadVec<Double4>(record), Float4);
}
inline void storeWidenedRecords(double* record, Float4 fields) {
#if defined(__clang__)
  storeVec(record, __builtin_convertvector(fields, Double4));
#else
  storeVec(record, __builtin_ia32_cvtps2pd256(fields));
#endif
}
inline Float4 halfOf(Float8 v, int half) {
  if (half == 0) return __builtin_shufflevector(v, v, 0, 1, 2, 3);
#if defined(__clang__)
  return __builtin_shufflevector(v, v, 4, 5, 6, 7);
#else
  return __builtin_ia32_vextractf128_ps256(v, 1);
#endif
}

template <>
struct RecordShuffles<Float8> : PlainRecords<Float8> {
  static RealSums<Float8> loadReal(const double* record) {
    // a: channels 0 1 | 4 5, b: channels 2 3 | 6 7, fields interleaved
    const Float8 a = __builtin_shufflevector(narrowedRecords(record), narrowedRecords(record + 8),
                                             0, 1, 2, 3, 4, 5, 6, 7);
    const Float8 b = __builtin_shufflevector(narrowedRecords(record + 4),
                                             narrowedRecords(record + 12), 0, 1, 2, 3, 4, 5, 6, 7);
    return {__builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14),
            __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15)};
  }
  static void storeReal(double* record, const RealSums<Float8>& s) {
    const Float8 a = __builtin_shufflevector(s.sumVal, s.sumSq, 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 b = __builtin_shufflevector(s.sumVal, s.sumSq, 2, 10, 3, 11, 6, 14, 7, 15);
    storeWidenedRecords(record, halfOf(a, 0));
    storeWidenedRecords(record + 4, halfOf(b, 0));
    storeWidenedRecords(record + 8, halfOf(a, 1));
    storeWidenedRecords(record + 12, halfOf(b, 1));
  }
};

struct KernelTarget {
  using Double = Double4;
  using Float = Float8;
  using FloatColumns = Float8;
  using Division = SharedDivision;
};

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_TARGET_AVX2_H
