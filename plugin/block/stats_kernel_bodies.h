// The statistics kernels written once over a vector type V of L lanes, for
// the source file of each instruction set to instantiate under its own
// target. Everything here has internal linkage, so that no function built
// for one instruction set can stand in for another's at link time.
//
// Columns (non-running, frame-based) or channels (sample-based) go into the
// lanes of a vector; within a lane the operations are those of the scalar
// formulas in stat_formulas.h, in the same order, so each lane gives the
// scalar result's bits. Column-major data reaches the lanes through an
// L x L transpose: L consecutive elements of each of L columns become L
// vectors, vector t holding element t of every column.
#ifndef MELQUARVENT_BLOCK_STATS_KERNEL_BODIES_H
#define MELQUARVENT_BLOCK_STATS_KERNEL_BODIES_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "block/params.h"
#include "block/stat_formulas.h"
#include "block/stats_kernels.h"
#include "block/work_layout.h"

namespace {

template <class V>
using Elem = std::remove_cvref_t<decltype(std::declval<V>()[0])>;
template <class V>
inline constexpr int LANES = static_cast<int>(sizeof(V) / sizeof(Elem<V>));

// Marks a loop over the channels or columns that fill no vector: fewer than
// L, so that vector code for it would only cost its set-up.
#define SCALAR_REMAINDER() __asm__ volatile("")

// Columns of the widest non-running block: enough independent sums to hide
// the latency of an addition.
inline constexpr int BLOCK_COLUMNS = 8;

template <class V>
inline V loadVec(const Elem<V>* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
inline void storeVec(Elem<V>* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
template <class V>
inline V splat(Elem<V> x) {
  V v;
  for (int i = 0; i < LANES<V>; ++i) v[i] = x;
  return v;
}
// Lane i from p[i * stride].
template <class V, class From>
inline V gatherVec(const From* p, size_t stride) {
  V v;
  for (int i = 0; i < LANES<V>; ++i)
    v[i] = static_cast<Elem<V>>(p[static_cast<size_t>(i) * stride]);
  return v;
}
template <class V, class To>
inline void scatterVec(To* p, size_t stride, V v) {
  for (int i = 0; i < LANES<V>; ++i) p[static_cast<size_t>(i) * stride] = v[i];
}
// The correctly rounded square root of each lane; the compiler makes one
// vector instruction of it where the target has one.
template <class V>
inline V sqrtVec(V v) {
  V r;
  for (int i = 0; i < LANES<V>; ++i) r[i] = std::sqrt(v[i]);
  return r;
}

// r[i] holds L consecutive elements of column i; afterwards r[t] holds
// element t of every column. Its own inverse.
template <class V>
inline void transpose(V (&r)[2]) {
  const V a = __builtin_shufflevector(r[0], r[1], 0, 2);
  const V b = __builtin_shufflevector(r[0], r[1], 1, 3);
  r[0] = a;
  r[1] = b;
}
template <class V>
inline void transpose(V (&r)[4]) {
  if constexpr (sizeof(Elem<V>) == 8) {
    // Pairs within each 128-bit half first, then the halves.
    const V t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
    const V t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
    const V t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
    const V t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  } else {
    const V t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const V t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const V t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const V t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  }
}

// {a[0] a[1] | b[2] b[3]}. On x86 a blend, which runs on any vector pipe;
// left to itself the compiler may take a permute across the halves instead,
// which runs on one.
template <class V>
inline V lowOfFirstHighOfSecond(V a, V b) {
#if defined(__x86_64__)
  if constexpr (std::is_same_v<Elem<V>, double> && LANES<V> == 4)
    return __builtin_ia32_blendpd256(a, b, 0xC);
#endif
  return __builtin_shufflevector(a, b, 0, 1, 6, 7);
}

// Four doubles from two pairs: {p[0], p[1], q[0], q[1]}. On x86 each pair is
// loaded into both halves (a load with no shuffle) and a blend takes the
// halves, instead of an insert across the halves.
// Two doubles; a member of a template, so that the x86 loads below are
// looked up only where a target instantiates them.
template <class V>
struct PairOf {
  using Type = double __attribute__((vector_size(16)));
};

template <class V>
inline V joinPairs(const double* p, const double* q) {
  using Pair = typename PairOf<V>::Type;
#if defined(__x86_64__) && !defined(__clang__)  // clang picks the broadcast loads itself
  if constexpr (std::is_same_v<Elem<V>, double> && LANES<V> == 4)
    return lowOfFirstHighOfSecond<V>(
        __builtin_ia32_vbroadcastf128_pd256(reinterpret_cast<const Pair*>(p)),
        __builtin_ia32_vbroadcastf128_pd256(reinterpret_cast<const Pair*>(q)));
#endif
  Pair a, b;
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, q, sizeof b);
  return __builtin_shufflevector(a, b, 0, 1, 2, 3);
}
template <class V>
inline void splitPairs(double* p, double* q, V v) {
  using Pair = double __attribute__((vector_size(16)));
  // The upper pair by an extract of the upper half: left to itself the
  // compiler may take a slower permute across the halves.
  const Pair a = __builtin_shufflevector(v, v, 0, 1), b = __builtin_ia32_vextractf128_pd256(v, 1);
  std::memcpy(p, &a, sizeof a);
  std::memcpy(q, &b, sizeof b);
}
// Vectors of four doubles take interleaved complex records and samples
// apart with 16-byte loads and in-lane shuffles.
template <class V>
inline constexpr bool PAIRED_COMPLEX_LOADS = std::is_same_v<Elem<V>, double>&& LANES<V> == 4;

// The formulas of stat_formulas.h, lane by lane.
template <class V>
inline V varianceVec(V sumVal, V sumSq, V n, V nMinus1) {
  return (sumSq - (sumVal * sumVal) / n) / nMinus1;
}
template <class V>
inline V varianceVec(V sumRe, V sumIm, V sumSq, V n, V nMinus1) {
  return (sumSq - (sumRe * sumRe + sumIm * sumIm) / n) / nMinus1;
}
template <class V>
inline V statisticVec(V variance, int32_t fcn) {
  return fcn == FCN_STD_DEV ? sqrtVec(variance) : variance;
}
// n and n - 1 of a running count, formed as the scalar routines form them.
template <class V>
inline V countVec(uint32_t n) {
  return splat<V>(static_cast<Elem<V>>(n));
}
template <class V>
inline V countLessOneVec(uint32_t n) {
  return splat<V>(static_cast<Elem<V>>(n - 1u));
}

// Real sums of one lane per column or channel.
template <class V>
struct RealSumsVec {
  V sumVal;
  V sumSq;
};
template <class V>
inline void addSampleVec(RealSumsVec<V>& s, V x) {
  s.sumVal = s.sumVal + x;
  s.sumSq = s.sumSq + x * x;
}
template <class V>
struct ComplexSumsVec {
  V sumRe;
  V sumIm;
  V sumSq;
};
template <class V>
inline void addSampleVec(ComplexSumsVec<V>& s, V re, V im) {
  s.sumRe = s.sumRe + re;
  s.sumIm = s.sumIm + im;
  s.sumSq = s.sumSq + (re * re + im * im);
}
template <class V>
inline V varianceVec(const RealSumsVec<V>& s, V n, V nMinus1) {
  return varianceVec(s.sumVal, s.sumSq, n, nMinus1);
}
template <class V>
inline V varianceVec(const ComplexSumsVec<V>& s, V n, V nMinus1) {
  return varianceVec(s.sumRe, s.sumIm, s.sumSq, n, nMinus1);
}

// Eight single-precision lanes (a 32-byte vector unit) keep their sums in the
// double records exactly, so the conversions to and from float are exact.
// The records are narrowed as they lie, two channels per four doubles, and
// only then split into fields with shuffles that stay within 16-byte halves:
// shuffles across the halves are slow on some processors.
using RecordQuad = double __attribute__((vector_size(32)));
using FloatQuad = float __attribute__((vector_size(16)));
template <class V>
inline constexpr bool OCTO_FLOAT_RECORDS = std::is_same_v<Elem<V>, float>&& LANES<V> == 8;

template <class V>
inline FloatQuad narrowedRecords(const double* record) {
  return __builtin_convertvector(loadVec<RecordQuad>(record), FloatQuad);
}
template <class V>
inline void storeWidenedRecords(double* record, FloatQuad fields) {
  storeVec(record, __builtin_convertvector(fields, RecordQuad));
}
template <class V>
inline FloatQuad halfOf(V v, int half) {
  return half == 0 ? __builtin_shufflevector(v, v, 0, 1, 2, 3)
                   : __builtin_shufflevector(v, v, 4, 5, 6, 7);
}

// StdVarData records of L consecutive channels, one field per vector.
template <class V>
inline RealSumsVec<V> loadRealRecords(const double* record) {
  if constexpr (OCTO_FLOAT_RECORDS<V>) {
    // a: channels 0 1 | 4 5, b: channels 2 3 | 6 7, fields interleaved
    const V a = __builtin_shufflevector(narrowedRecords<V>(record), narrowedRecords<V>(record + 8),
                                        0, 1, 2, 3, 4, 5, 6, 7);
    const V b = __builtin_shufflevector(narrowedRecords<V>(record + 4),
                                        narrowedRecords<V>(record + 12), 0, 1, 2, 3, 4, 5, 6, 7);
    return {__builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14),
            __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15)};
  } else if constexpr (std::is_same_v<Elem<V>, double> && LANES<V> == 4) {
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
inline void storeRealRecords(double* record, const RealSumsVec<V>& s) {
  if constexpr (OCTO_FLOAT_RECORDS<V>) {
    const V a = __builtin_shufflevector(s.sumVal, s.sumSq, 0, 8, 1, 9, 4, 12, 5, 13);
    const V b = __builtin_shufflevector(s.sumVal, s.sumSq, 2, 10, 3, 11, 6, 14, 7, 15);
    storeWidenedRecords<V>(record, halfOf(a, 0));
    storeWidenedRecords<V>(record + 4, halfOf(b, 0));
    storeWidenedRecords<V>(record + 8, halfOf(a, 1));
    storeWidenedRecords<V>(record + 12, halfOf(b, 1));
  } else if constexpr (std::is_same_v<Elem<V>, double> && LANES<V> == 4) {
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
// Four complex records are three vectors, a = {re0 im0 | sq0 re1},
// b = {im1 sq1 | re2 im2}, c = {sq2 re3 | im3 sq3}: two blends and one swap of
// halves bring each channel's fields into matching halves, and shuffles within
// the halves take the fields apart. Blends run on any vector pipe.
template <class V>
inline ComplexSumsVec<V> loadComplexRecords(const double* record) {
  if constexpr (PAIRED_COMPLEX_LOADS<V>) {
    const V a = loadVec<V>(record), b = loadVec<V>(record + 4), c = loadVec<V>(record + 8);
    const V x = lowOfFirstHighOfSecond(a, b);               // re0 im0 | re2 im2
    const V y = __builtin_shufflevector(a, c, 2, 3, 4, 5);  // sq0 re1 | sq2 re3
    const V z = lowOfFirstHighOfSecond(b, c);               // im1 sq1 | im3 sq3
    return {__builtin_shufflevector(x, y, 0, 5, 2, 7), __builtin_shufflevector(x, z, 1, 4, 3, 6),
            __builtin_shufflevector(y, z, 0, 5, 2, 7)};
  } else {
    return {gatherVec<V>(record, 3), gatherVec<V>(record + 1, 3), gatherVec<V>(record + 2, 3)};
  }
}
template <class V>
inline void storeComplexRecords(double* record, const ComplexSumsVec<V>& s) {
  if constexpr (PAIRED_COMPLEX_LOADS<V>) {
    const V x = __builtin_shufflevector(s.sumRe, s.sumIm, 0, 4, 2, 6);  // re0 im0 | re2 im2
    const V y = __builtin_shufflevector(s.sumSq, s.sumRe, 0, 5, 2, 7);  // sq0 re1 | sq2 re3
    const V z = __builtin_shufflevector(s.sumIm, s.sumSq, 1, 5, 3, 7);  // im1 sq1 | im3 sq3
    storeVec(record, __builtin_shufflevector(x, y, 0, 1, 4, 5));
    storeVec(record + 4, lowOfFirstHighOfSecond(z, x));
    storeVec(record + 8, __builtin_shufflevector(y, z, 2, 3, 6, 7));
  } else {
    scatterVec(record, 3, s.sumRe);
    scatterVec(record + 1, 3, s.sumIm);
    scatterVec(record + 2, 3, s.sumSq);
  }
}

// ---- Non-running ----------------------------------------------------------

// G x L columns from u (each rows long) into y[0 .. G x L - 1].
template <class V, int G>
inline void nonRunningRealBlock(const Elem<V>* u, Elem<V>* y, size_t rows, V n, V nMinus1,
                                int32_t fcn) {
  constexpr int L = LANES<V>;
  RealSumsVec<V> s[G];
  for (int g = 0; g < G; ++g) s[g] = {V{}, V{}};
  size_t k = 0;
  for (; k + L <= rows; k += L) {
    for (int g = 0; g < G; ++g) {
      V c[L];
      for (int i = 0; i < L; ++i) c[i] = loadVec<V>(u + static_cast<size_t>(g * L + i) * rows + k);
      transpose(c);
      for (int t = 0; t < L; ++t) addSampleVec(s[g], c[t]);
    }
  }
  for (; k < rows; ++k)
    for (int g = 0; g < G; ++g)
      addSampleVec(s[g], gatherVec<V>(u + static_cast<size_t>(g * L) * rows + k, rows));
  for (int g = 0; g < G; ++g) storeVec(y + g * L, statisticVec(varianceVec(s[g], n, nMinus1), fcn));
}

// Inputs larger than this are taken to lie outside the caches, and the
// column loops fetch ahead of their loads: a block's columns lie far apart,
// more streams than the processor follows by itself.
inline constexpr size_t FAR_INPUT_BYTES = size_t{16} << 20;
// How far ahead: 512 bytes, sixteen steps of two rows.
inline constexpr size_t FETCH_AHEAD_DOUBLES = 64;

// Rows k and k + 1 of four columns of {re im} pairs, from one load of two
// rows per column: afterwards c[0], c[1] hold re and im of row k, c[2], c[3]
// those of row k + 1.
template <class V, bool FAR>
inline void addTwoRowsVec(ComplexSumsVec<V>& s, const double* a, size_t stride) {
  V c[4];
  for (int i = 0; i < 4; ++i) c[i] = loadVec<V>(a + static_cast<size_t>(i) * stride);
    // Each load once: the compiler would otherwise fold a load into both of its
    // shuffles and make it twice.
#if defined(__x86_64__)
  __asm__("" : "+x"(c[0]), "+x"(c[1]), "+x"(c[2]), "+x"(c[3]));
#endif
  if constexpr (FAR)
    for (int i = 0; i < 4; ++i)
      __builtin_prefetch(a + static_cast<size_t>(i) * stride + FETCH_AHEAD_DOUBLES);
  transpose(c);
  addSampleVec(s, c[0], c[1]);
  addSampleVec(s, c[2], c[3]);
}

// Vectors of four doubles: one or two groups of four columns, each group's
// sums in a variable of its own so that they stay in registers.
template <class V, int G, bool FAR>
inline void nonRunningComplexQuadBlock(const double* u, double* y, size_t rows, V n, V nMinus1,
                                       int32_t fcn) {
  static_assert(G == 1 || G == 2);
  const size_t stride = 2 * rows;
  const double* second = u + 4 * stride;
  ComplexSumsVec<V> s0{V{}, V{}, V{}}, s1{V{}, V{}, V{}};
  size_t k = 0;
  for (; k + 2 <= rows; k += 2) {
    addTwoRowsVec<V, FAR>(s0, u + 2 * k, stride);
    if constexpr (G == 2) addTwoRowsVec<V, FAR>(s1, second + 2 * k, stride);
  }
  for (; k < rows; ++k) {
    addSampleVec(s0, gatherVec<V>(u + 2 * k, stride), gatherVec<V>(u + 2 * k + 1, stride));
    if constexpr (G == 2)
      addSampleVec(s1, gatherVec<V>(second + 2 * k, stride),
                   gatherVec<V>(second + 2 * k + 1, stride));
  }
  storeVec(y, statisticVec(varianceVec(s0, n, nMinus1), fcn));
  if constexpr (G == 2) storeVec(y + 4, statisticVec(varianceVec(s1, n, nMinus1), fcn));
}

template <class V, int G>
inline void nonRunningComplexBlock(const Elem<V>* u, Elem<V>* y, size_t rows, V n, V nMinus1,
                                   int32_t fcn, bool far) {
  constexpr int L = LANES<V>;
  if constexpr (PAIRED_COMPLEX_LOADS<V>) {
    if (far)
      nonRunningComplexQuadBlock<V, G, true>(u, y, rows, n, nMinus1, fcn);
    else
      nonRunningComplexQuadBlock<V, G, false>(u, y, rows, n, nMinus1, fcn);
  } else {
    constexpr size_t ROWS_PER_LOAD = L / 2;
    const size_t stride = 2 * rows;
    ComplexSumsVec<V> s[G];
    for (int g = 0; g < G; ++g) s[g] = {V{}, V{}, V{}};
    size_t k = 0;
    for (; k + ROWS_PER_LOAD <= rows; k += ROWS_PER_LOAD) {
      for (int g = 0; g < G; ++g) {
        V c[L];
        for (int i = 0; i < L; ++i)
          c[i] = loadVec<V>(u + static_cast<size_t>(g * L + i) * stride + 2 * k);
        transpose(c);
        for (int t = 0; t < L; t += 2) addSampleVec(s[g], c[t], c[t + 1]);
      }
    }
    for (; k < rows; ++k) {
      for (int g = 0; g < G; ++g) {
        const Elem<V>* element = u + static_cast<size_t>(g * L) * stride + 2 * k;
        addSampleVec(s[g], gatherVec<V>(element, stride), gatherVec<V>(element + 1, stride));
      }
    }
    for (int g = 0; g < G; ++g)
      storeVec(y + g * L, statisticVec(varianceVec(s[g], n, nMinus1), fcn));
  }
}

template <class V>
void nonRunningReal(const Elem<V>* u, Elem<V>* y, int32_t rows, int32_t cols, int32_t fcn) {
  using T = Elem<V>;
  constexpr int L = LANES<V>;
  const size_t r = static_cast<size_t>(rows);
  const T n = static_cast<T>(rows), nMinus1 = static_cast<T>(rows - 1);
  int32_t j = 0;
  for (; j + BLOCK_COLUMNS <= cols; j += BLOCK_COLUMNS)
    nonRunningRealBlock<V, BLOCK_COLUMNS / L>(u + j * r, y + j, r, splat<V>(n), splat<V>(nMinus1),
                                              fcn);
  for (; j + L <= cols; j += L)
    nonRunningRealBlock<V, 1>(u + j * r, y + j, r, splat<V>(n), splat<V>(nMinus1), fcn);
  for (; j < cols; ++j) {
    RealSums<T> sums{T(0), T(0)};
    for (size_t k = 0; k < r; ++k) addSample(sums, u[j * r + k]);
    y[j] = statisticOf(varianceOf(sums, n, nMinus1), fcn);
  }
}

template <class V>
void nonRunningComplex(const Elem<V>* u, Elem<V>* y, int32_t rows, int32_t cols, int32_t fcn) {
  using T = Elem<V>;
  constexpr int L = LANES<V>;
  const size_t r = static_cast<size_t>(rows);
  const T n = static_cast<T>(rows), nMinus1 = static_cast<T>(rows - 1);
  const bool far = 2 * r * static_cast<size_t>(cols) * sizeof(T) > FAR_INPUT_BYTES;
  int32_t j = 0;
  for (; j + BLOCK_COLUMNS <= cols; j += BLOCK_COLUMNS)
    nonRunningComplexBlock<V, BLOCK_COLUMNS / L>(u + 2 * j * r, y + j, r, splat<V>(n),
                                                 splat<V>(nMinus1), fcn, far);
  for (; j + L <= cols; j += L)
    nonRunningComplexBlock<V, 1>(u + 2 * j * r, y + j, r, splat<V>(n), splat<V>(nMinus1), fcn, far);
  for (; j < cols; ++j) {
    ComplexSums<T> sums{T(0), T(0), T(0)};
    const T* column = u + 2 * j * r;
    for (size_t k = 0; k < r; ++k) addSample(sums, column[2 * k], column[2 * k + 1]);
    y[j] = statisticOf(varianceOf(sums, n, nMinus1), fcn);
  }
}

// ---- Running, sample-based ------------------------------------------------

template <class V>
void runningSampleReal(const Elem<V>* u, double* data, Elem<V>* y, size_t channels, uint32_t n,
                       int32_t fcn) {
  using T = Elem<V>;
  constexpr size_t L = LANES<V>;
  const V nv = countVec<V>(n), nMinus1 = countLessOneVec<V>(n);
  size_t i = 0;
  for (; i + L <= channels; i += L) {
    double* record = data + i * REAL_FIELDS_PER_CHANNEL;
    RealSumsVec<V> sums = loadRealRecords<V>(record);
    addSampleVec(sums, loadVec<V>(u + i));
    storeVec(y + i, statisticVec(varianceVec(sums, nv, nMinus1), fcn));
    storeRealRecords(record, sums);
  }
  for (; i < channels; ++i) {
    SCALAR_REMAINDER();
    double* record = data + i * REAL_FIELDS_PER_CHANNEL;
    RealSums<T> sums = loadRealSums<T>(record);
    addSample(sums, u[i]);
    y[i] = runningStatistic(sums, n, fcn);
    storeSums(record, sums);
  }
}

// A group of L channels whose sums are formed and stored back, and whose
// statistic is still to come.
template <class V>
struct DeferredComplexStatistic {
  V sumSq;
  V sumSquared;  // sumRe * sumRe + sumIm * sumIm
  Elem<V>* y;
};

template <class V>
inline V complexPartsOf(const Elem<V>* u, V& im) {
  constexpr size_t L = LANES<V>;
  if constexpr (PAIRED_COMPLEX_LOADS<V>) {
    // {re0 im0 re2 im2} and {re1 im1 re3 im3}
    const V x02 = joinPairs<V>(u, u + 4), x13 = joinPairs<V>(u + 2, u + 6);
    im = __builtin_shufflevector(x02, x13, 1, 5, 3, 7);
    return __builtin_shufflevector(x02, x13, 0, 4, 2, 6);
  } else {
    // Lanes of alternating real and imaginary parts to one vector of each.
    const V c[2] = {loadVec<V>(u), loadVec<V>(u + L)};
    V re;
    for (size_t lane = 0; lane < L; ++lane) {
      re[lane] = c[(2 * lane) / L][(2 * lane) % L];
      im[lane] = c[(2 * lane + 1) / L][(2 * lane + 1) % L];
    }
    return re;
  }
}

// One more sample into the records of channels i .. i + L - 1.
template <class V>
inline DeferredComplexStatistic<V> updateComplexGroup(const Elem<V>* u, double* data, Elem<V>* y,
                                                      size_t i) {
  double* record = data + i * COMPLEX_FIELDS_PER_CHANNEL;
  ComplexSumsVec<V> sums = loadComplexRecords<V>(record);
  V im;
  const V re = complexPartsOf<V>(u + 2 * i, im);
  addSampleVec(sums, re, im);
  storeComplexRecords(record, sums);
  return {sums.sumSq, sums.sumRe * sums.sumRe + sums.sumIm * sums.sumIm, y + i};
}

template <class V, bool STD_DEV>
inline void storeDeferred(const DeferredComplexStatistic<V>& d, V n, V nMinus1) {
  const V variance = (d.sumSq - d.sumSquared / n) / nMinus1;
  storeVec(d.y, STD_DEV ? sqrtVec(variance) : variance);
}

// The whole groups of channels. The two divisions of a group wait on its
// sums, and the next group's loads and shuffles do not wait on them; so a
// group's statistic is computed two groups later, and the divider works
// while the following records go through the shuffles. The arithmetic is
// the same; the statistic is chosen outside the loop.
template <class V, bool STD_DEV>
void runningSampleComplexGroups(const Elem<V>* u, double* data, Elem<V>* y, size_t channels, V n,
                                V nMinus1) {
  constexpr size_t L = LANES<V>;
  if (channels < 2 * L) {
    if (channels >= L) storeDeferred<V, STD_DEV>(updateComplexGroup<V>(u, data, y, 0), n, nMinus1);
    return;
  }
  DeferredComplexStatistic<V> older = updateComplexGroup<V>(u, data, y, 0);
  DeferredComplexStatistic<V> newer = updateComplexGroup<V>(u, data, y, L);
  for (size_t i = 2 * L; i + L <= channels; i += L) {
    const DeferredComplexStatistic<V> current = updateComplexGroup<V>(u, data, y, i);
    storeDeferred<V, STD_DEV>(older, n, nMinus1);
    older = newer;
    newer = current;
  }
  storeDeferred<V, STD_DEV>(older, n, nMinus1);
  storeDeferred<V, STD_DEV>(newer, n, nMinus1);
}

template <class V>
void runningSampleComplex(const Elem<V>* u, double* data, Elem<V>* y, size_t channels, uint32_t n,
                          int32_t fcn) {
  using T = Elem<V>;
  constexpr size_t L = LANES<V>;
  const V nv = countVec<V>(n), nMinus1 = countLessOneVec<V>(n);
  if (fcn == FCN_STD_DEV)
    runningSampleComplexGroups<V, true>(u, data, y, channels, nv, nMinus1);
  else
    runningSampleComplexGroups<V, false>(u, data, y, channels, nv, nMinus1);
  for (size_t i = channels / L * L; i < channels; ++i) {
    SCALAR_REMAINDER();
    double* record = data + i * COMPLEX_FIELDS_PER_CHANNEL;
    ComplexSums<T> sums = loadComplexSums<T>(record);
    addSample(sums, u[2 * i], u[2 * i + 1]);
    y[i] = runningStatistic(sums, n, fcn);
    storeSums(record, sums);
  }
}

// ---- Running, frame-based -------------------------------------------------

// The counts n and n - 1 of consecutive rows. Doubles carry them as vectors:
// every count is exact in a double, so the next row's n is n + 1 and a row's
// n - 1 is the previous row's n, without a conversion and a broadcast per
// row. A float cannot hold every count, so single precision converts each.
template <class V>
struct FrameCounts {
  V last;         // doubles: n of the row before the next one
  uint32_t next;  // floats: n of the next row
};
template <class V>
inline constexpr bool VECTOR_COUNTS = std::is_same_v<Elem<V>, double>;
template <class V>
inline FrameCounts<V> countsFrom(uint32_t next) {
  if constexpr (VECTOR_COUNTS<V>)
    return {countLessOneVec<V>(next), 0u};
  else
    return {V{}, next};
}
template <class V>
inline V nextCount(FrameCounts<V>& c, V& nMinus1) {
  if constexpr (VECTOR_COUNTS<V>) {
    nMinus1 = c.last;
    c.last = c.last + splat<V>(1.0);
    return c.last;
  } else {
    nMinus1 = countLessOneVec<V>(c.next);
    return countVec<V>(c.next++);
  }
}

// L channels (columns from u, each rows long) whose records start at record.
template <class V>
inline void runningFrameRealBlock(const Elem<V>* u, double* record, Elem<V>* y, size_t rows,
                                  uint32_t entry, int32_t fcn) {
  constexpr int L = LANES<V>;
  RealSumsVec<V> sums = loadRealRecords<V>(record);
  size_t k = 0;
  if (entry == 0 && rows > 0) {  // the first sample of each channel: no spread yet
    addSampleVec(sums, gatherVec<V>(u, rows));
    scatterVec(y, rows, V{});
    k = 1;
  }
  FrameCounts<V> counts = countsFrom<V>(entry + static_cast<uint32_t>(k) + 1u);
  for (; k + L <= rows; k += L) {
    V c[L];
    for (int i = 0; i < L; ++i) c[i] = loadVec<V>(u + static_cast<size_t>(i) * rows + k);
    transpose(c);
    for (int t = 0; t < L; ++t) {
      addSampleVec(sums, c[t]);
      V nMinus1;
      const V n = nextCount(counts, nMinus1);
      c[t] = statisticVec(varianceVec(sums, n, nMinus1), fcn);
    }
    transpose(c);
    for (int i = 0; i < L; ++i) storeVec(y + static_cast<size_t>(i) * rows + k, c[i]);
  }
  for (; k < rows; ++k) {
    addSampleVec(sums, gatherVec<V>(u + k, rows));
    V nMinus1;
    const V n = nextCount(counts, nMinus1);
    scatterVec(y + k, rows, statisticVec(varianceVec(sums, n, nMinus1), fcn));
  }
  storeRealRecords(record, sums);
}

// The second division of L rows of L columns, whose spreads
// sumSq - (sumRe^2 + sumIm^2) / n were formed one pass earlier: the divider
// then takes them while the next rows' sums go through the shuffles. The
// statistics go back through the transpose into one vector per column.
template <class V>
inline void emitFrameRows(const V (&spread)[LANES<V>], FrameCounts<V>& counts, Elem<V>* y,
                          size_t rows, int32_t fcn) {
  constexpr int L = LANES<V>;
  V out[L];
  for (int t = 0; t < L; ++t) {
    V nMinus1;
    nextCount(counts, nMinus1);
    out[t] = statisticVec(spread[t] / nMinus1, fcn);
  }
  transpose(out);
  for (int i = 0; i < L; ++i) storeVec(y + static_cast<size_t>(i) * rows, out[i]);
}

// The complex sums of L rows of L columns at a time: L values of each column
// come in as two vectors, go through the transpose into one vector of real
// and one of imaginary parts per row. Each row's first division follows its
// sums; the second comes one pass later (emitFrameRows), the same operations
// in the same order.
template <class V>
inline void runningFrameComplexBlock(const Elem<V>* u, double* record, Elem<V>* y, size_t rows,
                                     uint32_t entry, int32_t fcn) {
  constexpr int L = LANES<V>;
  constexpr size_t ROWS_PER_LOAD = L / 2;
  const size_t stride = 2 * rows;
  ComplexSumsVec<V> sums = loadComplexRecords<V>(record);
  size_t k = 0;
  if (entry == 0 && rows > 0) {
    addSampleVec(sums, gatherVec<V>(u, stride), gatherVec<V>(u + 1, stride));
    scatterVec(y, rows, V{});
    k = 1;
  }
  FrameCounts<V> counts = countsFrom<V>(entry + static_cast<uint32_t>(k) + 1u);
  FrameCounts<V> pendingCounts = counts;
  V spread[L];
  Elem<V>* pending = nullptr;
  for (; k + L <= rows; k += L) {
    V next[L];
    for (size_t half = 0; half < 2; ++half) {
      V c[L];
      for (int i = 0; i < L; ++i)
        c[i] = loadVec<V>(u + static_cast<size_t>(i) * stride + 2 * (k + half * ROWS_PER_LOAD));
      transpose(c);
      for (size_t t = 0; t < ROWS_PER_LOAD; ++t) {
        addSampleVec(sums, c[2 * t], c[2 * t + 1]);
        V nMinus1;
        const V n = nextCount(counts, nMinus1);
        next[half * ROWS_PER_LOAD + t] =
            sums.sumSq - (sums.sumRe * sums.sumRe + sums.sumIm * sums.sumIm) / n;
      }
    }
    if (pending) emitFrameRows(spread, pendingCounts, pending, rows, fcn);
    for (int t = 0; t < L; ++t) spread[t] = next[t];
    pending = y + k;
  }
  if (pending) emitFrameRows(spread, pendingCounts, pending, rows, fcn);
  for (; k < rows; ++k) {
    addSampleVec(sums, gatherVec<V>(u + 2 * k, stride), gatherVec<V>(u + 2 * k + 1, stride));
    V nMinus1;
    const V n = nextCount(counts, nMinus1);
    scatterVec(y + k, rows, statisticVec(varianceVec(sums, n, nMinus1), fcn));
  }
  storeComplexRecords(record, sums);
}

template <class V>
void runningFrameReal(const Elem<V>* u, double* data, Elem<V>* y, int32_t rows, int32_t cols,
                      uint32_t entry, int32_t fcn) {
  using T = Elem<V>;
  constexpr int L = LANES<V>;
  // One row after the first sample is one sample-based step in every column.
  if (rows == 1 && entry > 0)
    return runningSampleReal<V>(u, data, y, static_cast<size_t>(cols), entry + 1u, fcn);
  const size_t r = rows > 0 ? static_cast<size_t>(rows) : 0;
  int32_t j = 0;
  for (; j + L <= cols; j += L)
    runningFrameRealBlock<V>(u + j * r, data + j * REAL_FIELDS_PER_CHANNEL, y + j * r, r, entry,
                             fcn);
  for (; j < cols; ++j) {
    double* record = data + j * REAL_FIELDS_PER_CHANNEL;
    const T* column = u + j * r;
    RealSums<T> sums = loadRealSums<T>(record);
    for (size_t k = 0; k < r; ++k) {
      const uint32_t n = entry + static_cast<uint32_t>(k) + 1u;
      addSample(sums, column[k]);
      y[j * r + k] = n == 1 ? T(0) : runningStatistic(sums, n, fcn);
    }
    storeSums(record, sums);
  }
}

template <class V>
void runningFrameComplex(const Elem<V>* u, double* data, Elem<V>* y, int32_t rows, int32_t cols,
                         uint32_t entry, int32_t fcn) {
  using T = Elem<V>;
  constexpr int L = LANES<V>;
  if (rows == 1 && entry > 0)
    return runningSampleComplex<V>(u, data, y, static_cast<size_t>(cols), entry + 1u, fcn);
  const size_t r = rows > 0 ? static_cast<size_t>(rows) : 0;
  int32_t j = 0;
  for (; j + L <= cols; j += L)
    runningFrameComplexBlock<V>(u + 2 * j * r, data + j * COMPLEX_FIELDS_PER_CHANNEL, y + j * r, r,
                                entry, fcn);
  for (; j < cols; ++j) {
    double* record = data + j * COMPLEX_FIELDS_PER_CHANNEL;
    const T* column = u + 2 * j * r;
    ComplexSums<T> sums = loadComplexSums<T>(record);
    for (size_t k = 0; k < r; ++k) {
      const uint32_t n = entry + static_cast<uint32_t>(k) + 1u;
      addSample(sums, column[2 * k], column[2 * k + 1]);
      y[j * r + k] = n == 1 ? T(0) : runningStatistic(sums, n, fcn);
    }
    storeSums(record, sums);
  }
}

template <class V>
constexpr StatsKernelsOf<Elem<V>> kernelsOver() {
  return {nonRunningReal<V>,       nonRunningComplex<V>, runningSampleReal<V>,
          runningSampleComplex<V>, runningFrameReal<V>,  runningFrameComplex<V>};
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_KERNEL_BODIES_H
