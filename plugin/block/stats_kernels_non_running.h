// The non-running kernels: each column of the input reduced to one statistic.
// The columns are independent, so a block of L (or G x L) columns goes into
// the lanes of vectors; each column's sums are still added in row order.
// Column-major data reaches the lanes through an L x L transpose: L
// consecutive values of each of L columns become L vectors, vector t holding
// value t of every column.
#ifndef MELQUARVENT_BLOCK_STATS_KERNELS_NON_RUNNING_H
#define MELQUARVENT_BLOCK_STATS_KERNELS_NON_RUNNING_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "block/stat_formulas.h"
#include "block/stats_lanes.h"
#include "block/stats_records.h"

namespace {

// Columns of the widest non-running block: enough independent sums to hide
// the latency of an addition.
inline constexpr int BLOCK_COLUMNS = 8;

// Inputs larger than this are taken to lie outside the caches, and the
// complex column loops fetch ahead of their loads: a block's columns lie far
// apart, more streams than the processor follows by itself.
inline constexpr size_t FAR_INPUT_BYTES = size_t{16} << 20;
// How far ahead: 512 bytes, sixteen steps of two rows.
inline constexpr size_t FETCH_AHEAD_DOUBLES = 64;

// G x L columns from u (each rows samples long) into y[0 .. G x L - 1].
template <class Channel, class V, int G>
[[gnu::flatten]] inline void nonRunningBlock(const Elem<V>* u, Elem<V>* y, size_t rows, V n,
                                             V nMinus1, int32_t fcn) {
  constexpr int L = LANES<V>;
  constexpr size_t VALUES = Channel::VALUES;
  constexpr size_t ROWS_PER_LOAD = L / VALUES;
  const size_t stride = VALUES * rows;
  typename Channel::template Sums<V> s[G];
  for (int g = 0; g < G; ++g) s[g] = Channel::template zero<V>();
  size_t k = 0;
  for (; k + ROWS_PER_LOAD <= rows; k += ROWS_PER_LOAD) {
    for (int g = 0; g < G; ++g) {
      V c[L];
      for (int i = 0; i < L; ++i)
        c[i] = loadVec<V>(u + static_cast<size_t>(g * L + i) * stride + VALUES * k);
      transpose(c);
      for (size_t t = 0; t < ROWS_PER_LOAD; ++t) addSample(s[g], Channel::transposedSample(c, t));
    }
  }
  for (; k < rows; ++k)
    for (int g = 0; g < G; ++g)
      addSample(s[g], Channel::template gatherSamples<V>(
                          u + static_cast<size_t>(g * L) * stride + VALUES * k, stride));
  for (int g = 0; g < G; ++g) storeVec(y + g * L, statisticOf(varianceOf(s[g], n, nMinus1), fcn));
}

// Rows k and k + 1 of four complex columns from one load of two rows per
// column, into four lanes of doubles.
template <class V, bool FAR>
inline void addTwoRowsVec(ComplexSums<V>& s, const double* a, size_t stride) {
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
  addSample(s, ComplexChannel::transposedSample(c, 0));
  addSample(s, ComplexChannel::transposedSample(c, 1));
}

// Complex columns in vectors of four doubles: one or two groups of four
// columns, each group's sums in a variable of its own so that they stay in
// registers.
template <class V, int G, bool FAR>
[[gnu::flatten]] inline void nonRunningComplexQuadBlock(const double* u, double* y, size_t rows,
                                                        V n, V nMinus1, int32_t fcn) {
  static_assert(G == 1 || G == 2);
  const size_t stride = 2 * rows;
  const double* second = u + 4 * stride;
  ComplexSums<V> s0 = ComplexChannel::zero<V>(), s1 = ComplexChannel::zero<V>();
  size_t k = 0;
  for (; k + 2 <= rows; k += 2) {
    addTwoRowsVec<V, FAR>(s0, u + 2 * k, stride);
    if constexpr (G == 2) addTwoRowsVec<V, FAR>(s1, second + 2 * k, stride);
  }
  for (; k < rows; ++k) {
    addSample(s0, ComplexChannel::gatherSamples<V>(u + 2 * k, stride));
    if constexpr (G == 2) addSample(s1, ComplexChannel::gatherSamples<V>(second + 2 * k, stride));
  }
  storeVec(y, statisticOf(varianceOf(s0, n, nMinus1), fcn));
  if constexpr (G == 2) storeVec(y + 4, statisticOf(varianceOf(s1, n, nMinus1), fcn));
}

template <class Channel, class V, int G>
inline void nonRunningColumns(const Elem<V>* u, Elem<V>* y, size_t rows, V n, V nMinus1,
                              int32_t fcn, bool far) {
  if constexpr (std::is_same_v<Channel, ComplexChannel> && std::is_same_v<V, Double4>) {
    if (far)
      nonRunningComplexQuadBlock<V, G, true>(u, y, rows, n, nMinus1, fcn);
    else
      nonRunningComplexQuadBlock<V, G, false>(u, y, rows, n, nMinus1, fcn);
  } else {
    nonRunningBlock<Channel, V, G>(u, y, rows, n, nMinus1, fcn);
  }
}

template <class Channel, class V>
void nonRunning(const Elem<V>* u, Elem<V>* y, int32_t rows, int32_t cols, int32_t fcn) {
  using T = Elem<V>;
  constexpr int L = LANES<V>;
  static_assert(TRANSPOSES<V>, "the column blocks transpose vectors of 2, 4 or 8 lanes");
  static_assert(L <= BLOCK_COLUMNS && BLOCK_COLUMNS % L == 0,
                "a block of columns is a whole number of vectors");
  const size_t r = static_cast<size_t>(rows);
  const size_t stride = Channel::VALUES * r;
  const T n = static_cast<T>(rows), nMinus1 = static_cast<T>(rows - 1);
  const bool far = stride * static_cast<size_t>(cols) * sizeof(T) > FAR_INPUT_BYTES;
  int32_t j = 0;
  for (; j + BLOCK_COLUMNS <= cols; j += BLOCK_COLUMNS)
    nonRunningColumns<Channel, V, BLOCK_COLUMNS / L>(u + j * stride, y + j, r, splat<V>(n),
                                                     splat<V>(nMinus1), fcn, far);
  for (; j + L <= cols; j += L)
    nonRunningColumns<Channel, V, 1>(u + j * stride, y + j, r, splat<V>(n), splat<V>(nMinus1), fcn,
                                     far);
  for (; j < cols; ++j) {
    auto sums = Channel::template zero<T>();
    const T* column = u + j * stride;
    for (size_t k = 0; k < r; ++k) addSample(sums, Channel::sampleAt(column, k));
    y[j] = statisticOf(varianceOf(sums, n, nMinus1), fcn);
  }
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_KERNELS_NON_RUNNING_H
