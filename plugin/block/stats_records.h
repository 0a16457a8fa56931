// The two kinds of channel, real and complex, as one traits type each: the
// fields of a channel's StdVarData record, how a sample is read from the
// input and squared, and how records load and store, for one channel (V an
// element type T) or for L consecutive channels (V a vector of L lanes, one
// field per vector, through the target's RecordShuffles<V>). The statistics
// routines and kernels are written once over a channel kind.
//
// Single-precision sums are kept in the double records exactly, so the
// conversions to and from float are exact. Internal linkage throughout.
#ifndef MELQUARVENT_BLOCK_STATS_RECORDS_H
#define MELQUARVENT_BLOCK_STATS_RECORDS_H

#include <cstddef>
#include <type_traits>

#include "block/stat_formulas.h"
#include "block/stats_lanes.h"
#include "block/stats_record_shuffles.h"
#include "block/stats_sums.h"
#include "block/work_layout.h"

namespace {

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
    if constexpr (std::is_floating_point_v<V>)
      return {static_cast<V>(record[0]), static_cast<V>(record[1])};
    else
      return RecordShuffles<V>::loadReal(record);
  }

  template <class V>
  static void store(double* record, const Sums<V>& s) {
    if constexpr (std::is_floating_point_v<V>) {
      record[0] = s.sumVal;
      record[1] = s.sumSq;
    } else {
      RecordShuffles<V>::storeReal(record, s);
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
      const Double2 sum = orderedAdd(Double2{s.sumRe, s.sumIm}, Double2{x.re, x.im});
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
    return RecordShuffles<V>::complexSamples(u + 2 * i);
  }
  template <class V>
  static ComplexValue<V> gatherSamples(const Elem<V>* first, size_t stride) {
    return {gatherVec<V>(first, stride), gatherVec<V>(first + 1, stride)};
  }
  template <class V>
  static ComplexValue<V> transposedSample(const V* c, size_t t) {
    return {c[2 * t], c[2 * t + 1]};
  }

  template <class V>
  static Sums<V> load(const double* record) {
    if constexpr (std::is_floating_point_v<V>)
      return {static_cast<V>(record[0]), static_cast<V>(record[1]), static_cast<V>(record[2])};
    else
      return RecordShuffles<V>::loadComplex(record);
  }

  template <class V>
  static void store(double* record, const Sums<V>& s) {
    if constexpr (std::is_floating_point_v<V>) {
      record[0] = s.sumRe;
      record[1] = s.sumIm;
      record[2] = s.sumSq;
    } else {
      RecordShuffles<V>::storeComplex(record, s);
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
