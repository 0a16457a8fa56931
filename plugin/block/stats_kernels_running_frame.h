// The running frame-based kernels: every column of the input is a channel
// whose rows follow each other in time. L columns share a vector; their
// values reach the lanes through an L x L transpose, and the statistics go
// back through it into one vector per column. Each row has counts of its
// own, so the rows divide by them. A division policy with divisors of its
// own (block/stats_shared_division.h) takes, for steps of enough columns,
// the reciprocals of the step's counts once from a table that every column
// block shares; a frame of one row is a sample-based step, which divides as
// the policy does. A frame of fewer rows than lanes takes its blocks'
// values apart as interleaved fields instead of gathering them row by row.
#ifndef MELQUARVENT_BLOCK_STATS_KERNELS_RUNNING_FRAME_H
#define MELQUARVENT_BLOCK_STATS_KERNELS_RUNNING_FRAME_H

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "block/params.h"
#include "block/stat_formulas.h"
#include "block/stats_division.h"
#include "block/stats_fields.h"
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
  using Divisor = V;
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

// The divisor a division policy makes of a count, and one made of a count b
// and its reciprocal y taken beforehand (a shared divisor's two members).
template <class V, class Division>
using DivisorOf = decltype(Division::divisor(std::declval<V>()));
template <class V, class Division>
inline DivisorOf<V, Division> divisorWithReciprocal(V b, V y) {
  return {b, y};
}

// The rows of a step whose counts one table of reciprocals serves.
inline constexpr size_t FRAME_CHUNK_ROWS = 256;

// The consecutive counts c0, c0 + 1, ... of up to FRAME_CHUNK_ROWS + 1 rows'
// divisors, and their reciprocals RN(1 / c), each by a true division, L
// counts at a time: row k of the chunk divides by entries k + 1 (n) and k
// (n - 1). Each entry is held broadcast, so that a row's divisor is one
// load. A count of 0, the n - 1 of a channel's first sample, divides
// nothing; its reciprocal is taken of 1 instead, so that no division by
// zero raises its flag.
template <class V>
struct CountTable {
  static constexpr size_t SIZE = FRAME_CHUNK_ROWS + LANES<V>;
  V count[SIZE];
  V reciprocal[SIZE];
};
template <class V>
inline void fillCountTable(CountTable<V>& table, uint32_t first, size_t entries) {
  using T = Elem<V>;
  constexpr int L = LANES<V>;
  V offsets;
  for (int i = 0; i < L; ++i) offsets[i] = T(i);
  for (size_t i = 0; i < entries; i += L) {
    const V c = splat<V>(countAs<T>(first + static_cast<uint32_t>(i))) + offsets;
    V divisor = c;
    if (first + i == 0) divisor[0] = T(1);
    const V y = splat<V>(T(1)) / divisor;
    for (int t = 0; t < L; ++t) {
      table.count[i + t] = splat<V>(c[t]);
      table.reciprocal[i + t] = splat<V>(y[t]);
    }
  }
}

// The divisors of consecutive rows from a count table: a row's n - 1 is the
// previous row's n.
template <class V, class Division>
struct TableCounts {
  using Divisor = DivisorOf<V, Division>;
  const V* count;       // n - 1 of the next row
  const V* reciprocal;  // its reciprocal
};
template <class V, class Division>
inline TableCounts<V, Division> tableCountsFrom(const CountTable<V>& table) {
  return {table.count, table.reciprocal};
}
template <class V, class Division>
inline DivisorOf<V, Division> nextCount(TableCounts<V, Division>& c,
                                        DivisorOf<V, Division>& nMinus1) {
  nMinus1 = divisorWithReciprocal<V, Division>(c.count[0], c.reciprocal[0]);
  ++c.count;
  ++c.reciprocal;
  return divisorWithReciprocal<V, Division>(c.count[0], c.reciprocal[0]);
}

// The second division of L rows of L columns, whose spreads were formed one
// pass earlier: the divider then takes them while the next rows' sums go
// through the shuffles.
template <class V, class Counts>
inline void emitFrameRows(const V (&spread)[LANES<V>], Counts& counts, Elem<V>* y, size_t rows,
                          int32_t fcn) {
  constexpr int L = LANES<V>;
  V out[L];
  for (int t = 0; t < L; ++t) {
    typename Counts::Divisor nMinus1;
    nextCount(counts, nMinus1);
    out[t] = statisticOf(varianceFrom(spread[t], nMinus1), fcn);
  }
  transpose(out);
  for (int i = 0; i < L; ++i) storeVec(y + static_cast<size_t>(i) * rows, out[i]);
}

// Rows begin .. end - 1 of L channels (columns from u, each rows samples
// long) whose records start at record; counts gives the divisors of row
// begin on, and restart says that row begin is each channel's first sample.
// L rows at a time: the values of each column come in as one load per
// L / VALUES rows and go through the transpose. Each row's first division
// follows its sums; the second comes one pass later (emitFrameRows), the
// same operations in the same order.
template <class Channel, class V, class Counts>
inline void runningFrameBlock(const Elem<V>* u, double* record, Elem<V>* y, size_t rows,
                              size_t begin, size_t end, bool restart, Counts counts, int32_t fcn) {
  using D = typename Counts::Divisor;
  constexpr int L = LANES<V>;
  constexpr size_t VALUES = Channel::VALUES;
  constexpr size_t ROWS_PER_LOAD = L / VALUES;
  const size_t stride = VALUES * rows;
  auto sums = Channel::template load<V>(record);
  size_t k = begin;
  if (restart && k < end) {  // the first sample of each channel: no spread yet
    addSample(sums, Channel::template gatherSamples<V>(u + VALUES * k, stride));
    scatterVec(y + k, rows, V{});
    D unused;
    nextCount(counts, unused);
    k += 1;
  }
  Counts pendingCounts = counts;
  V spread[L];
  Elem<V>* pending = nullptr;
  for (; k + L <= end; k += L) {
    V next[L];
    for (size_t part = 0; part < VALUES; ++part) {
      V c[L];
      for (int i = 0; i < L; ++i)
        c[i] =
            loadVec<V>(u + static_cast<size_t>(i) * stride + VALUES * (k + part * ROWS_PER_LOAD));
      transpose(c);
      for (size_t t = 0; t < ROWS_PER_LOAD; ++t) {
        addSample(sums, Channel::transposedSample(c, t));
        D nMinus1;
        const D n = nextCount(counts, nMinus1);
        next[part * ROWS_PER_LOAD + t] = spreadOf(sums, n);
      }
    }
    if (pending) emitFrameRows(spread, pendingCounts, pending, rows, fcn);
    for (int t = 0; t < L; ++t) spread[t] = next[t];
    pending = y + k;
  }
  if (pending) emitFrameRows(spread, pendingCounts, pending, rows, fcn);
  for (; k < end; ++k) {
    addSample(sums, Channel::template gatherSamples<V>(u + VALUES * k, stride));
    D nMinus1;
    const D n = nextCount(counts, nMinus1);
    scatterVec(y + k, rows, statisticOf(varianceOf(sums, n, nMinus1), fcn));
  }
  Channel::store(record, sums);
}

// Frames of R rows, fewer than the lanes, whose blocks of L columns the
// fields of block/stats_fields.h take apart: R x VALUES fields, as many as
// the target's vectors take apart by shuffles (LaneOps<V>::FIELDS_APART) or
// as many as the lanes (a transpose).
template <class Channel, class V, int R>
inline constexpr bool SMALL_FRAME_ROWS = R < LANES<V> &&
                                         (R * static_cast<int>(Channel::VALUES) <=
                                              LaneOps<V>::FIELDS_APART ||
                                          R * static_cast<int>(Channel::VALUES) == LANES<V>);

// A whole frame of R rows in B blocks of L columns, whose R x VALUES x L
// values a block lie one after the other: loaded as vectors and taken apart
// into one vector per row (and part), and the rows' statistics put back into
// vectors of the output's order, with no value gathered or scattered; the
// same operations, in the same order, as runningFrameBlock's. The blocks go
// side by side, so that the divider has the rows of one while the other's
// wait on their sums.
template <class Channel, class V, int R, int B, class Counts>
[[gnu::flatten]] inline void smallFrameBlock(const Elem<V>* u, double* data, Elem<V>* y,
                                             bool restart, Counts counts, int32_t fcn) {
  using D = typename Counts::Divisor;
  constexpr size_t L = LANES<V>;
  constexpr size_t VALUES = Channel::VALUES;
  V values[B][R * VALUES];
  typename Channel::template Sums<V> sums[B];
  for (int b = 0; b < B; ++b) {
    loadFields(u + b * L * VALUES * R, values[b]);
    sums[b] = Channel::template load<V>(data + b * L * Channel::FIELDS);
  }
  V out[B][R];
  for (int k = 0; k < R; ++k) {
    D nMinus1;
    const D n = nextCount(counts, nMinus1);
    for (int b = 0; b < B; ++b) {
      addSample(sums[b], Channel::transposedSample(values[b], static_cast<size_t>(k)));
      // The first sample of each channel has no spread yet.
      out[b][k] = restart && k == 0 ? V{} : statisticOf(varianceOf(sums[b], n, nMinus1), fcn);
    }
  }
  for (int b = 0; b < B; ++b) {
    storeFields(y + b * L * R, out[b]);
    Channel::store(data + b * L * Channel::FIELDS, sums[b]);
  }
}

// The blocks of a frame of R rows, if it is a small frame, two at a time.
template <class Channel, class V, int R, class Counts>
inline bool smallFrameBlocks(const Elem<V>* u, double* data, Elem<V>* y, size_t rows, size_t blocks,
                             bool restart, Counts counts, int32_t fcn) {
  if constexpr (SMALL_FRAME_ROWS<Channel, V, R>) {
    if (rows != static_cast<size_t>(R)) return false;
    constexpr size_t L = LANES<V>;
    constexpr size_t VALUES = Channel::VALUES;
    size_t b = 0;
    for (; b + 2 <= blocks; b += 2)
      smallFrameBlock<Channel, V, R, 2>(u + b * L * VALUES * R, data + b * L * Channel::FIELDS,
                                        y + b * L * R, restart, counts, fcn);
    if (b < blocks)
      smallFrameBlock<Channel, V, R, 1>(u + b * L * VALUES * R, data + b * L * Channel::FIELDS,
                                        y + b * L * R, restart, counts, fcn);
    return true;
  }
  return false;
}

// Rows begin .. end - 1 of the first blocks * L columns, each block from
// the same counts of row begin on.
template <class Channel, class V, class Counts>
inline void runningFrameBlocks(const Elem<V>* u, double* data, Elem<V>* y, size_t rows,
                               size_t blocks, size_t begin, size_t end, uint32_t entry,
                               Counts counts, int32_t fcn) {
  constexpr size_t L = LANES<V>;
  const size_t stride = Channel::VALUES * rows;
  const bool restart = entry == 0 && begin == 0;
  for (size_t b = 0; b < blocks; ++b)
    runningFrameBlock<Channel, V>(u + b * L * stride, data + b * L * Channel::FIELDS,
                                  y + b * L * rows, rows, begin, end, restart, counts, fcn);
}

// The same rows with the true divisions by their counts.
template <class Channel, class V>
inline void runningFrameTrueBlocks(const Elem<V>* u, double* data, Elem<V>* y, size_t rows,
                                   size_t blocks, size_t begin, size_t end, uint32_t entry,
                                   int32_t fcn) {
  const uint32_t n = entry + static_cast<uint32_t>(begin) + 1u;  // of row begin
  runningFrameBlocks<Channel, V>(u, data, y, rows, blocks, begin, end, entry, countsFrom<V>(n),
                                 fcn);
}

// The policy's divisors serve steps of at least this many blocks of L
// columns, for the standard deviation, and in float for the variance too.
// One block gains too little over the table's cost to tell; and a double
// variance alone is slower with the fused quotient: only with the square
// roots, which wait for the divider too, or with the cheaper float
// operations around it, is the divider the binding limit.
inline constexpr size_t SHARED_DIVISOR_FRAME_BLOCKS = 2;

template <class T>
inline bool sharesFrameDivisors(size_t blocks, int32_t fcn) {
  return blocks >= SHARED_DIVISOR_FRAME_BLOCKS && (fcn == FCN_STD_DEV || std::is_same_v<T, float>);
}

// The first blocks * L columns, FRAME_CHUNK_ROWS rows at a time: each
// chunk's reciprocals are taken once and serve every block; the records go
// in and out once a chunk, and the sums continue from chunk to chunk as in
// one pass. A chunk whose counts the policy does not cover divides truly.
template <class Channel, class V, class Division>
void runningFrameSharedBlocks(const Elem<V>* u, double* data, Elem<V>* y, size_t rows,
                              size_t blocks, uint32_t entry, int32_t fcn) {
  using T = Elem<V>;
  CountTable<V> table;
  for (size_t begin = 0; begin < rows; begin += FRAME_CHUNK_ROWS) {
    const size_t end = rows - begin > FRAME_CHUNK_ROWS ? begin + FRAME_CHUNK_ROWS : rows;
    if (!Division::template covers<T>(entry + static_cast<uint32_t>(end))) {
      runningFrameTrueBlocks<Channel, V>(u, data, y, rows, blocks, begin, end, entry, fcn);
      continue;
    }
    // The table starts at row begin's n - 1.
    fillCountTable(table, entry + static_cast<uint32_t>(begin), end - begin + 1);
    runningFrameBlocks<Channel, V>(u, data, y, rows, blocks, begin, end, entry,
                                   tableCountsFrom<V, Division>(table), fcn);
  }
}

// The column blocks, with the policy's divisors where it has divisors of its
// own and the step enough blocks to share them.
template <class Channel, class V, class Division>
void runningFrameAllBlocks(const Elem<V>* u, double* data, Elem<V>* y, size_t rows, size_t blocks,
                           uint32_t entry, int32_t fcn) {
  if constexpr (!std::is_same_v<Division, TrueDivision>)
    if (sharesFrameDivisors<Elem<V>>(blocks, fcn))
      return runningFrameSharedBlocks<Channel, V, Division>(u, data, y, rows, blocks, entry, fcn);
  runningFrameTrueBlocks<Channel, V>(u, data, y, rows, blocks, 0, rows, entry, fcn);
}

// A frame of fewer rows than lanes, if it is a small frame: its blocks, with
// the divisors that runningFrameAllBlocks would take for it. Apart from the
// taller frames' loops, so that their code stays as it is without it.
template <class Channel, class V, class Counts>
inline bool smallFrameRows(const Elem<V>* u, double* data, Elem<V>* y, size_t rows, size_t blocks,
                           bool restart, Counts counts, int32_t fcn) {
  return smallFrameBlocks<Channel, V, 2>(u, data, y, rows, blocks, restart, counts, fcn) ||
         smallFrameBlocks<Channel, V, 3>(u, data, y, rows, blocks, restart, counts, fcn) ||
         smallFrameBlocks<Channel, V, 4>(u, data, y, rows, blocks, restart, counts, fcn);
}

template <class Channel, class V, class Division>
bool smallFrame(const Elem<V>* u, double* data, Elem<V>* y, size_t rows, size_t blocks,
                uint32_t entry, int32_t fcn) {
  using T = Elem<V>;
  if (rows >= static_cast<size_t>(LANES<V>)) return false;
  const bool restart = entry == 0;
  if constexpr (!std::is_same_v<Division, TrueDivision>) {
    if (sharesFrameDivisors<T>(blocks, fcn) &&
        Division::template covers<T>(entry + static_cast<uint32_t>(rows))) {
      CountTable<V> table;
      fillCountTable(table, entry, rows + 1);
      return smallFrameRows<Channel, V>(u, data, y, rows, blocks, restart,
                                        tableCountsFrom<V, Division>(table), fcn);
    }
  }
  return smallFrameRows<Channel, V>(u, data, y, rows, blocks, restart, countsFrom<V>(entry + 1u),
                                    fcn);
}

// The column blocks in vectors V; a frame of one row after the first
// sample is one sample-based step in every column, in vectors SampleV.
template <class Channel, class V, class SampleV, class Division = TrueDivision>
void runningFrame(const Elem<V>* u, double* data, Elem<V>* y, int32_t rows, int32_t cols,
                  uint32_t entry, int32_t fcn) {
  using T = Elem<V>;
  constexpr int L = LANES<V>;
  static_assert(TRANSPOSES<V>, "the column blocks transpose vectors of 2, 4 or 8 lanes");
  if (rows == 1 && entry > 0)
    return runningSample<Channel, SampleV, Division>(u, data, y, static_cast<size_t>(cols),
                                                     entry + 1u, fcn);
  const size_t r = rows > 0 ? static_cast<size_t>(rows) : 0;
  const size_t stride = Channel::VALUES * r;
  const int32_t blocks = cols > 0 ? cols / L : 0;
  if (!smallFrame<Channel, V, Division>(u, data, y, r, static_cast<size_t>(blocks), entry, fcn))
    runningFrameAllBlocks<Channel, V, Division>(u, data, y, r, static_cast<size_t>(blocks), entry,
                                                fcn);
  for (int32_t j = blocks * L; j < cols; ++j) {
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
