// The running frame-based kernels: every column of the input is a channel
// whose rows follow each other in time. L columns share a vector; their
// values reach the lanes through an L x L transpose, and the statistics go
// back through it into one vector per column. Each row has counts of its
// own, so the rows divide by them; a frame of one row is a sample-based
// step, which divides as the division policy does.
#ifndef MELQUARVENT_BLOCK_STATS_KERNELS_RUNNING_FRAME_H
#define MELQUARVENT_BLOCK_STATS_KERNELS_RUNNING_FRAME_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "block/stat_formulas.h"
#include "block/stats_division.h"
#include "block/stats_kernels_running_sample.h"
#include "block/stats_lanes.h"
#include "block/stats_records.h"

namespace {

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
    return {splat<V>(countLessOneAs<double>(next)), 0u};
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
    nMinus1 = splat<V>(countLessOneAs<Elem<V>>(c.next));
    return splat<V>(countAs<Elem<V>>(c.next++));
  }
}

// The second division of L rows of L columns, whose spreads were formed one
// pass earlier: the divider then takes them while the next rows' sums go
// through the shuffles.
template <class V>
inline void emitFrameRows(const V (&spread)[LANES<V>], FrameCounts<V>& counts, Elem<V>* y,
                          size_t rows, int32_t fcn) {
  constexpr int L = LANES<V>;
  V out[L];
  for (int t = 0; t < L; ++t) {
    V nMinus1;
    nextCount(counts, nMinus1);
    out[t] = statisticOf(varianceFrom(spread[t], nMinus1), fcn);
  }
  transpose(out);
  for (int i = 0; i < L; ++i) storeVec(y + static_cast<size_t>(i) * rows, out[i]);
}

// L channels (columns from u, each rows samples long) whose records start
// at record. L rows at a time: the values of each column come in as one
// load per L / VALUES rows and go through the transpose. Each row's first
// division follows its sums; the second comes one pass later
// (emitFrameRows), the same operations in the same order.
template <class Channel, class V>
inline void runningFrameBlock(const Elem<V>* u, double* record, Elem<V>* y, size_t rows,
                              uint32_t entry, int32_t fcn) {
  constexpr int L = LANES<V>;
  constexpr size_t VALUES = Channel::VALUES;
  constexpr size_t ROWS_PER_LOAD = L / VALUES;
  const size_t stride = VALUES * rows;
  auto sums = Channel::template load<V>(record);
  size_t k = 0;
  if (entry == 0 && rows > 0) {  // the first sample of each channel: no spread yet
    addSample(sums, Channel::template gatherSamples<V>(u, stride));
    scatterVec(y, rows, V{});
    k = 1;
  }
  FrameCounts<V> counts = countsFrom<V>(entry + static_cast<uint32_t>(k) + 1u);
  FrameCounts<V> pendingCounts = counts;
  V spread[L];
  Elem<V>* pending = nullptr;
  for (; k + L <= rows; k += L) {
    V next[L];
    for (size_t part = 0; part < VALUES; ++part) {
      V c[L];
      for (int i = 0; i < L; ++i)
        c[i] =
            loadVec<V>(u + static_cast<size_t>(i) * stride + VALUES * (k + part * ROWS_PER_LOAD));
      transpose(c);
      for (size_t t = 0; t < ROWS_PER_LOAD; ++t) {
        addSample(sums, Channel::transposedSample(c, t));
        V nMinus1;
        const V n = nextCount(counts, nMinus1);
        next[part * ROWS_PER_LOAD + t] = spreadOf(sums, n);
      }
    }
    if (pending) emitFrameRows(spread, pendingCounts, pending, rows, fcn);
    for (int t = 0; t < L; ++t) spread[t] = next[t];
    pending = y + k;
  }
  if (pending) emitFrameRows(spread, pendingCounts, pending, rows, fcn);
  for (; k < rows; ++k) {
    addSample(sums, Channel::template gatherSamples<V>(u + VALUES * k, stride));
    V nMinus1;
    const V n = nextCount(counts, nMinus1);
    scatterVec(y + k, rows, statisticOf(varianceOf(sums, n, nMinus1), fcn));
  }
  Channel::store(record, sums);
}

template <class Channel, class V, class Division = TrueDivision>
void runningFrame(const Elem<V>* u, double* data, Elem<V>* y, int32_t rows, int32_t cols,
                  uint32_t entry, int32_t fcn) {
  using T = Elem<V>;
  constexpr int L = LANES<V>;
  // One row after the first sample is one sample-based step in every column.
  if (rows == 1 && entry > 0)
    return runningSample<Channel, V, Division>(u, data, y, static_cast<size_t>(cols), entry + 1u,
                                               fcn);
  const size_t r = rows > 0 ? static_cast<size_t>(rows) : 0;
  const size_t stride = Channel::VALUES * r;
  int32_t j = 0;
  for (; j + L <= cols; j += L)
    runningFrameBlock<Channel, V>(u + j * stride, data + j * Channel::FIELDS, y + j * r, r, entry,
                                  fcn);
  for (; j < cols; ++j) {
    double* record = data + j * Channel::FIELDS;
    const T* column = u + j * stride;
    auto sums = Channel::template load<T>(record);
    for (size_t k = 0; k < r; ++k) {
      addSample(sums, Channel::sampleAt(column, k));
      y[j * r + k] = frameRowStatistic(sums, entry + static_cast<uint32_t>(k) + 1u, fcn);
    }
    Channel::store(record, sums);
  }
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_KERNELS_RUNNING_FRAME_H
