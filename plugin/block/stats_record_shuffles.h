// How the records of L consecutive channels (StdVarData, doubles; channel c
// at c x fields) become one vector of each field, and go back; and how L
// consecutive complex samples become a vector of real parts and one of
// imaginary parts. Each kernel target's header gives RecordShuffles<V> for
// each of its vector types V:
//   loadReal(record), storeReal(record, sums)        {sumVal, sumSq} records
//   loadComplex(record), storeComplex(record, sums)  {sumRe, sumIm, sumSq}
//   complexSamples(p)                                L samples from p
// Single-precision sums are kept in the doubles exactly, so the conversions
// are exact. PlainRecords is what any vector can do; a target takes it where
// its instruction set has nothing better. A vector type that no header gives
// stops the build where a kernel uses it.
#ifndef MELQUARVENT_BLOCK_STATS_RECORD_SHUFFLES_H
#define MELQUARVENT_BLOCK_STATS_RECORD_SHUFFLES_H

#include <cstddef>
#include <type_traits>

#include "block/stats_fields.h"
#include "block/stats_lanes.h"
#include "block/stats_sums.h"
#include "block/work_layout.h"

namespace {

template <class V>
struct RecordShuffles;

// Double records as two interleaved fields, single-precision ones gathered
// and scattered a field at a time; complex records gathered and scattered;
// complex samples as two interleaved fields.
template <class V>
struct PlainRecords {
  static constexpr bool DOUBLES = std::is_same_v<Elem<V>, double>;

  static RealSums<V> loadReal(const double* record) {
    if constexpr (DOUBLES) {
      V fields[REAL_FIELDS_PER_CHANNEL];
      loadFields(record, fields);
      return {fields[0], fields[1]};
    } else {
      return {gatherVec<V>(record, 2), gatherVec<V>(record + 1, 2)};
    }
  }
  static void storeReal(double* record, const RealSums<V>& s) {
    if constexpr (DOUBLES) {
      storeFields(record, {s.sumVal, s.sumSq});
    } else {
      scatterVec(record, 2, s.sumVal);
      scatterVec(record + 1, 2, s.sumSq);
    }
  }
  static ComplexSums<V> loadComplex(const double* record) {
    return {gatherVec<V>(record, 3), gatherVec<V>(record + 1, 3), gatherVec<V>(record + 2, 3)};
  }
  static void storeComplex(double* record, const ComplexSums<V>& s) {
    scatterVec(record, 3, s.sumRe);
    scatterVec(record + 1, 3, s.sumIm);
    scatterVec(record + 2, 3, s.sumSq);
  }
  static ComplexValue<V> complexSamples(const Elem<V>* p) {
    V parts[2];
    loadFields(p, parts);
    return {parts[0], parts[1]};
  }
};

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_RECORD_SHUFFLES_H
