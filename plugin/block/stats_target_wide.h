// What the 64-byte kernel targets share, all but their lane operations: the
// AVX-512 target, and the tests' emulated target, which computes the same
// with portable code, so that neither can differ from the other in this.
//
// Vectors of eight doubles and of sixteen floats, and of eight floats for the
// kernels that transpose (a frame's three blocks of sixteen vectors of
// sixteen floats would outgrow 32 registers); the shared division policy;
// and the record shuffles, whose target shuffles any lanes of two vectors in
// one instruction: records and complex samples are runs of interleaved
// fields (block/stats_fields.h) taken apart and put back by the tables
// computed there, single-precision records narrowed as they load and widened
// as they store, eight doubles at a time. The target's header includes this
// after its lane operations' instruction set is in force.
#ifndef MELQUARVENT_BLOCK_STATS_TARGET_WIDE_H
#define MELQUARVENT_BLOCK_STATS_TARGET_WIDE_H

#include <type_traits>

#include "block/stats_fields.h"
#include "block/stats_lanes.h"
#include "block/stats_record_shuffles.h"
#include "block/stats_shared_division.h"
#include "block/stats_sums.h"
#include "block/work_layout.h"

namespace {

template <class V>
struct WideRecords : PlainRecords<V> {
  static constexpr int L = LANES<V>;
  static_assert(std::is_same_v<Elem<V>, double> ? L == 8 : L == 8 || L == 16,
                "eight doubles, or eight or sixteen floats");

  // L doubles from p, as V.
  static V narrowed(const double* p) {
    if constexpr (std::is_same_v<Elem<V>, double>) {
      return loadVec<V>(p);
    } else if constexpr (L == 8) {
      return __builtin_convertvector(loadVec<Double8>(p), V);
    } else {
      const Float8 low = __builtin_convertvector(loadVec<Double8>(p), Float8);
      const Float8 high = __builtin_convertvector(loadVec<Double8>(p + 8), Float8);
      return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                     15);
    }
  }
  // v's L lanes to p as doubles.
  static void widened(double* p, V v) {
    if constexpr (std::is_same_v<Elem<V>, double>) {
      storeVec(p, v);
    } else if constexpr (L == 8) {
      storeVec(p, __builtin_convertvector(v, Double8));
    } else {
      const Float8 low = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
      const Float8 high = __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
      storeVec(p, __builtin_convertvector(low, Double8));
      storeVec(p + 8, __builtin_convertvector(high, Double8));
    }
  }

  template <int F>
  static void loadRecords(const double* record, V (&fields)[F]) {
    V run[F];
    for (int m = 0; m < F; ++m) run[m] = narrowed(record + m * L);
    takeApart(run, fields);
  }
  template <int F>
  static void storeRecords(double* record, const V (&fields)[F]) {
    V run[F];
    putBack(fields, run);
    for (int m = 0; m < F; ++m) widened(record + m * L, run[m]);
  }

  static RealSums<V> loadReal(const double* record) {
    V fields[REAL_FIELDS_PER_CHANNEL];
    loadRecords(record, fields);
    return {fields[0], fields[1]};
  }
  static void storeReal(double* record, const RealSums<V>& s) {
    storeRecords<REAL_FIELDS_PER_CHANNEL>(record, {s.sumVal, s.sumSq});
  }
  static ComplexSums<V> loadComplex(const double* record) {
    V fields[COMPLEX_FIELDS_PER_CHANNEL];
    loadRecords(record, fields);
    return {fields[0], fields[1], fields[2]};
  }
  static void storeComplex(double* record, const ComplexSums<V>& s) {
    storeRecords<COMPLEX_FIELDS_PER_CHANNEL>(record, {s.sumRe, s.sumIm, s.sumSq});
  }
};

template <>
struct RecordShuffles<Double8> : WideRecords<Double8> {};
template <>
struct RecordShuffles<Float16> : WideRecords<Float16> {};
template <>
struct RecordShuffles<Float8> : WideRecords<Float8> {};

struct WideKernelTarget {
  using Double = Double8;
  using Float = Float16;
  using FloatColumns = Float8;
  using Division = SharedDivision;
};

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_TARGET_WIDE_H
