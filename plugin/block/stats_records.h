// The two kinds of channel, real and complex, as one traits type each: the
// fields of a channel's StdVarData record, how a sample is read from the
// input and squared, and how records load and store, for one channel (V an
// element type T) or for L consecutive channels (V a vector of L lanes, one
// field per vector). The statistics routines and kernels are written once
// over a channel kind.
//
// Single-precision sums are kept in the double records exactly, so the
// conversions to and from float are exact. Internal linkage throughout.
#ifndef MELQUARVENT_BLOCK_STATS_RECORDS_H
#define MELQUARVENT_BLOCK_STATS_RECORDS_H

#include <cstddef>
#include <type_traits>

#include "block/stat_formulas.h"
#include "block/stats_lanes.h"
#include "block/work_layout.h"

namespace {

struct RealChannel;
struct ComplexChannel;

// The running or column sums of one channel, or of one channel per lane.
template <class V>
struct RealSums {
  using Channel = RealChannel;
  using Value = V;
  V sumVal;
  V sumSq;
};
template <class V>
struct ComplexSums {
  using Channel = ComplexChannel;
  using Value = V;
  V sumRe;
  V sumIm;
  V sumSq;
};

// A complex sample, or the complex sum of the samples.
template <class V>
struct ComplexValue {
  V re;
  V im;
};

// Eight single-precision lanes (a 32-byte vector unit) narrow the records as
// they lie, two channels per four doubles, and only then split them into
// fields with shuffles that stay within 16-byte halves: shuffles across the
// halves are slow on some processors.
using RecordQuad = double __attribute__((vector_size(32)));
using FloatQuad = float __attribute__((vector_size(16)));
template <class V>
inline constexpr bool OCTO_FLOAT = std::is_same_v<Elem<V>, float>&& LANES<V> == 8;

// On x86 with GCC the widening and the upper half are written as the
// instructions (one conversion of four, one extract of a half): left to
// itself GCC widens two floats at a time and joins the pairs with inserts.
// Members of a template, as in joinPairs, so that only a target that
// instantiates them looks them up.
template <class V>
struct FloatQuadOf {
  using Type = FloatQuad;
};
template <class V>
inline FloatQuad narrowedRecords(const double* record) {
  return __builtin_convertvector(loadVec<RecordQuad>(record), FloatQuad);
}
template <class V>
inline void storeWidenedRecords(double* record, typename FloatQuadOf<V>::Type fields) {
#if defined(__x86_64__) && !defined(__clang__)
  storeVec(record, __builtin_ia32_cvtps2pd256(fields));
#else
  storeVec(record, __builtin_convertvector(fields, RecordQuad));
#endif
}
template <class V>
inline typename FloatQuadOf<V>::Type halfOf(V v, int half) {
  if (half == 0) return __builtin_shufflevector(v, v, 0, 1, 2, 3);
#if defined(__x86_64__) && !defined(__clang__)
  return __builtin_ia32_vextractf128_ps256(v, 1);
#else
  return __builtin_shufflevector(v, v, 4, 5, 6, 7);
#endif
}

// Vectors of eight doubles (a 64-byte vector unit): a record field of eight
// channels is taken from, or put into, two or three vectors of records by
// shuffles of two vectors, each one instruction that crosses the lanes.
template <class V>
inline constexpr bool DOUBLE_OCTO = std::is_same_v<Elem<V>, double>&& LANES<V> == 8;

// A real channel: one value a sample, records {sumVal, sumSq}.
struct RealChannel {
  template <class V>
  using Sums = RealSums<V>;
  static constexpr size_t FIELDS = REAL_FIELDS_PER_CHANNEL;
  static constexpr size_t VALUES = 1;  // input values a sample

  template <class V>
  static V squareOf(V x) {
    return x * x;
  }
  template <class V>
  static V sumOf(const Sums<V>& s) {
    return s.sumVal;
  }
  template <class V>
  static Sums<V> zero() {
    return {V{}, V{}};
  }
  template <class V>
  static Sums<V> seed(V x) {
    return {x, squareOf(x)};
  }
  template <class V>
  static void add(Sums<V>& s, V x) {
    s.sumVal = orderedAdd(s.sumVal, x);
    s.sumSq = orderedAdd(s.sumSq, squareOf(x));
  }

  // Sample i of one channel; channels i .. i + L - 1 of a sample-based input.
  template <class T>
  static T sampleAt(const T* u, size_t i) {
    return u[i];
  }
  template <class V>
  static V samplesAt(const Elem<V>* u, size_t i) {
    return loadVec<V>(u + i);
  }
  // Lane j from the sample at first + j * stride (in values).
  template <class V>
  static V gatherSamples(const Elem<V>* first, size_t stride) {
    return gatherVec<V>(first, stride);
  }
  // Sample t of L columns after a transpose of their values.
  template <class V>
  static V transposedSample(const V* c, size_t t) {
    return c[t];
  }

  template <class V>
  static Sums<V> load(const double* record) {
    if constexpr (std::is_floating_point_v<V>) {
      return {static_cast<V>(record[0]), static_cast<V>(record[1])};
    } else if constexpr (OCTO_FLOAT<V>) {
      // a: channels 0 1 | 4 5, b: channels 2 3 | 6 7, fields interleaved
      const V a = __builtin_shufflevector(narrowedRecords<V>(record),
                                          narrowedRecords<V>(record + 8), 0, 1, 2, 3, 4, 5, 6, 7);
      const V b = __builtin_shufflevector(narrowedRecords<V>(record + 4),
                                          narrowedRecords<V>(record + 12), 0, 1, 2, 3, 4, 5, 6, 7);
      return {__builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14),
              __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15)};
    } else if constexpr (DOUBLE_OCTO<V>) {
      const V a = loadVec<V>(record), b = loadVec<V>(record + 8);
      return {__builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14),
              __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15)};
    } else if constexpr (DOUBLE_QUAD<V>) {
      // {v0 s0 v2 s2} and {v1 s1 v3 s3}
      const V a = joinPairs<V>(record, record + 4), b = joinPairs<V>(record + 2, record + 6);
      return {__builtin_shufflevector(a, b, 0, 4, 2, 6), __builtin_shufflevector(a, b, 1, 5, 3, 7)};
    } else if constexpr (std::is_same_v<Elem<V>, double> && LANES<V> == 2) {
      const V a = loadVec<V>(record), b = loadVec<V>(record + 2);
      return {__builtin_shufflevector(a, b, 0, 2), __builtin_shufflevector(a, b, 1, 3)};
    } else {
      return {gatherVec<V>(record, 2), gatherVec<V>(record + 1, 2)};
    }
  }

  template <class V>
  static void store(double* record, const Sums<V>& s) {
    if constexpr (std::is_floating_point_v<V>) {
      record[0] = s.sumVal;
      record[1] = s.sumSq;
    } else if constexpr (OCTO_FLOAT<V>) {
      const V a = __builtin_shufflevector(s.sumVal, s.sumSq, 0, 8, 1, 9, 4, 12, 5, 13);
      const V b = __builtin_shufflevector(s.sumVal, s.sumSq, 2, 10, 3, 11, 6, 14, 7, 15);
      storeWidenedRecords<V>(record, halfOf(a, 0));
      storeWidenedRecords<V>(record + 4, halfOf(b, 0));
      storeWidenedRecords<V>(record + 8, halfOf(a, 1));
      storeWidenedRecords<V>(record + 12, halfOf(b, 1));
    } else if constexpr (DOUBLE_OCTO<V>) {
      storeVec(record, __builtin_shufflevector(s.sumVal, s.sumSq, 0, 8, 1, 9, 2, 10, 3, 11));
      storeVec(record + 8, __builtin_shufflevector(s.sumVal, s.sumSq, 4, 12, 5, 13, 6, 14, 7, 15));
    } else if constexpr (DOUBLE_QUAD<V>) {
      splitPairs(record, record + 4, __builtin_shufflevector(s.sumVal, s.sumSq, 0, 4, 2, 6));
      splitPairs(record + 2, record + 6, __builtin_shufflevector(s.sumVal, s.sumSq, 1, 5, 3, 7));
    } else if constexpr (std::is_same_v<Elem<V>, double> && LANES<V> == 2) {
      storeVec(record, __builtin_shufflevector(s.sumVal, s.sumSq, 0, 2));
      storeVec(record + 2, __builtin_shufflevector(s.sumVal, s.sumSq, 1, 3));
    } else {
      scatterVec(record, 2, s.sumVal);
      scatterVec(record + 1, 2, s.sumSq);
    }
  }
};

// A complex channel: two values a sample {re, im}, records {sumRe, sumIm,
// sumSq}.
struct ComplexChannel {
  template <class V>
  using Sums = ComplexSums<V>;
  static constexpr size_t FIELDS = COMPLEX_FIELDS_PER_CHANNEL;
  static constexpr size_t VALUES = 2;

  template <class V>
  static V squareOf(const ComplexValue<V>& x) {
    return orderedAdd(x.re * x.re, x.im * x.im);
  }
  template <class V>
  static ComplexValue<V> sumOf(const Sums<V>& s) {
    return {s.sumRe, s.sumIm};
  }
  template <class V>
  static Sums<V> zero() {
    return {V{}, V{}, V{}};
  }
  template <class V>
  static Sums<V> seed(const ComplexValue<V>& x) {
    return {x.re, x.im, squareOf(x)};
  }
  template <class V>
  static void add(Sums<V>& s, const ComplexValue<V>& x) {
    if constexpr (std::is_same_v<V, double>) {
      // One channel: both parts in one addition of pairs, as the compiler
      // would pair two plain additions.
      using Pair = double __attribute__((vector_size(16)));
      const Pair sum = orderedAdd(Pair{s.sumRe, s.sumIm}, Pair{x.re, x.im});
      s.sumRe = sum[0];
      s.sumIm = sum[1];
    } else {
      s.sumRe = orderedAdd(s.sumRe, x.re);
      s.sumIm = orderedAdd(s.sumIm, x.im);
    }
    s.sumSq = orderedAdd(s.sumSq, squareOf(x));
  }

  template <class T>
  static ComplexValue<T> sampleAt(const T* u, size_t i) {
    return {u[2 * i], u[2 * i + 1]};
  }
  template <class V>
  static ComplexValue<V> samplesAt(const Elem<V>* u, size_t i) {
    const Elem<V>* p = u + 2 * i;
    if constexpr (DOUBLE_QUAD<V>) {
      // {re0 im0 re2 im2} and {re1 im1 re3 im3}
      const V x02 = joinPairs<V>(p, p + 4), x13 = joinPairs<V>(p + 2, p + 6);
      return {__builtin_shufflevector(x02, x13, 0, 4, 2, 6),
              __builtin_shufflevector(x02, x13, 1, 5, 3, 7)};
    } else if constexpr (DOUBLE_OCTO<V>) {
      const V a = loadVec<V>(p), b = loadVec<V>(p + 8);
      return {__builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14),
              __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15)};
    } else {
      // Lanes of alternating real and imaginary parts to one vector of each.
      constexpr size_t L = LANES<V>;
      const V c[2] = {loadVec<V>(p), loadVec<V>(p + L)};
      ComplexValue<V> x;
      for (size_t lane = 0; lane < L; ++lane) {
        x.re[lane] = c[(2 * lane) / L][(2 * lane) % L];
        x.im[lane] = c[(2 * lane + 1) / L][(2 * lane + 1) % L];
      }
      return x;
    }
  }
  template <class V>
  static ComplexValue<V> gatherSamples(const Elem<V>* first, size_t stride) {
    return {gatherVec<V>(first, stride), gatherVec<V>(first + 1, stride)};
  }
  template <class V>
  static ComplexValue<V> transposedSample(const V* c, size_t t) {
    return {c[2 * t], c[2 * t + 1]};
  }

  // Four complex records are three vectors, a = {re0 im0 | sq0 re1},
  // b = {im1 sq1 | re2 im2}, c = {sq2 re3 | im3 sq3}: two blends and one swap
  // of halves bring each channel's fields into matching halves, and shuffles
  // within the halves take the fields apart. Blends run on any vector pipe.
  template <class V>
  static Sums<V> load(const double* record) {
    if constexpr (std::is_floating_point_v<V>) {
      return {static_cast<V>(record[0]), static_cast<V>(record[1]), static_cast<V>(record[2])};
    } else if constexpr (DOUBLE_QUAD<V>) {
      const V a = loadVec<V>(record), b = loadVec<V>(record + 4), c = loadVec<V>(record + 8);
      const V x = lowOfFirstHighOfSecond(a, b);               // re0 im0 | re2 im2
      const V y = __builtin_shufflevector(a, c, 2, 3, 4, 5);  // sq0 re1 | sq2 re3
      const V z = lowOfFirstHighOfSecond(b, c);               // im1 sq1 | im3 sq3
      return {__builtin_shufflevector(x, y, 0, 5, 2, 7), __builtin_shufflevector(x, z, 1, 4, 3, 6),
              __builtin_shufflevector(y, z, 0, 5, 2, 7)};
    } else if constexpr (DOUBLE_OCTO<V>) {
      // Eight records are 24 doubles, field f of record j at 3j + f: the
      // first five or six of a field from a and b, the rest from c.
      const V a = loadVec<V>(record), b = loadVec<V>(record + 8), c = loadVec<V>(record + 16);
      const V re = __builtin_shufflevector(a, b, 0, 3, 6, 9, 12, 15, 0, 0);
      const V im = __builtin_shufflevector(a, b, 1, 4, 7, 10, 13, 0, 0, 0);
      const V sq = __builtin_shufflevector(a, b, 2, 5, 8, 11, 14, 0, 0, 0);
      return {__builtin_shufflevector(re, c, 0, 1, 2, 3, 4, 5, 10, 13),
              __builtin_shufflevector(im, c, 0, 1, 2, 3, 4, 8, 11, 14),
              __builtin_shufflevector(sq, c, 0, 1, 2, 3, 4, 9, 12, 15)};
    } else {
      return {gatherVec<V>(record, 3), gatherVec<V>(record + 1, 3), gatherVec<V>(record + 2, 3)};
    }
  }

  template <class V>
  static void store(double* record, const Sums<V>& s) {
    if constexpr (std::is_floating_point_v<V>) {
      record[0] = s.sumRe;
      record[1] = s.sumIm;
      record[2] = s.sumSq;
    } else if constexpr (DOUBLE_QUAD<V>) {
      const V x = __builtin_shufflevector(s.sumRe, s.sumIm, 0, 4, 2, 6);  // re0 im0 | re2 im2
      const V y = __builtin_shufflevector(s.sumSq, s.sumRe, 0, 5, 2, 7);  // sq0 re1 | sq2 re3
      const V z = __builtin_shufflevector(s.sumIm, s.sumSq, 1, 5, 3, 7);  // im1 sq1 | im3 sq3
      storeVec(record, __builtin_shufflevector(x, y, 0, 1, 4, 5));
      storeVec(record + 4, lowOfFirstHighOfSecond(z, x));
      storeVec(record + 8, __builtin_shufflevector(y, z, 2, 3, 6, 7));
    } else if constexpr (DOUBLE_OCTO<V>) {
      // The real and imaginary parts in place first, then the squares.
      const V x = __builtin_shufflevector(s.sumRe, s.sumIm, 0, 8, 0, 1, 9, 0, 2, 10);
      const V y = __builtin_shufflevector(s.sumRe, s.sumIm, 0, 3, 11, 0, 4, 12, 0, 5);
      const V z = __builtin_shufflevector(s.sumRe, s.sumIm, 13, 0, 6, 14, 0, 7, 15, 0);
      storeVec(record, __builtin_shufflevector(x, s.sumSq, 0, 1, 8, 3, 4, 9, 6, 7));
      storeVec(record + 8, __builtin_shufflevector(y, s.sumSq, 10, 1, 2, 11, 4, 5, 12, 7));
      storeVec(record + 16, __builtin_shufflevector(z, s.sumSq, 0, 13, 2, 3, 14, 5, 6, 15));
    } else {
      scatterVec(record, 3, s.sumRe);
      scatterVec(record + 1, 3, s.sumIm);
      scatterVec(record + 2, 3, s.sumSq);
    }
  }
};

// One more sample into a channel's sums.
template <class Sums, class Sample>
inline void addSample(Sums& sums, const Sample& x) {
  Sums::Channel::add(sums, x);
}

// One sample-based step of channel i alone, n >= 2: its record updated and
// its statistic written.
template <class Channel, class T>
inline void runningSampleChannel(const T* u, double* data, T* y, size_t i, uint32_t n,
                                 int32_t fcn) {
  double* record = data + i * Channel::FIELDS;
  auto sums = Channel::template load<T>(record);
  addSample(sums, Channel::sampleAt(u, i));
  y[i] = runningStatistic(sums, n, fcn);
  Channel::store(record, sums);
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_RECORDS_H
