// The arithmetic shared by the statistics routines, in element type T.
// Every operation is one rounded IEEE operation in T, in the order written;
// the sums are plain one-pass sums and nothing is clamped.
#ifndef MELQUARVENT_BLOCK_STAT_FORMULAS_H
#define MELQUARVENT_BLOCK_STAT_FORMULAS_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "block/params.h"
#include "plenvask/block_record.h"

template <class T>
struct RealSums {
  T sumVal;
  T sumSq;
};

template <class T>
struct ComplexSums {
  T sumRe;
  T sumIm;
  T sumSq;
};

template <class T>
inline RealSums<T> seedSums(T x) {
  return {x, x * x};
}
template <class T>
inline ComplexSums<T> seedSums(T re, T im) {
  return {re, im, re * re + im * im};
}

template <class T>
inline void addSample(RealSums<T>& sums, T x) {
  sums.sumVal = sums.sumVal + x;
  sums.sumSq = sums.sumSq + x * x;
}
template <class T>
inline void addSample(ComplexSums<T>& sums, T re, T im) {
  sums.sumRe = sums.sumRe + re;
  sums.sumIm = sums.sumIm + im;
  sums.sumSq = sums.sumSq + (re * re + im * im);
}

// The sample variance of n samples with divisor n - 1, both given in T.
template <class T>
inline T varianceOf(const RealSums<T>& sums, T n, T nMinus1) {
  return (sums.sumSq - (sums.sumVal * sums.sumVal) / n) / nMinus1;
}
template <class T>
inline T varianceOf(const ComplexSums<T>& sums, T n, T nMinus1) {
  return (sums.sumSq - (sums.sumRe * sums.sumRe + sums.sumIm * sums.sumIm) / n) / nMinus1;
}

// The requested statistic from a variance; a slightly negative variance
// gives a NaN standard deviation.
template <class T>
inline T statisticOf(T variance, int32_t fcn) {
  return fcn == FCN_STD_DEV ? std::sqrt(variance) : variance;
}

// A running statistic with n >= 2 counted unsigned; n - 1 is formed in
// unsigned arithmetic, so counts above 2^31 - 1 stay positive.
template <template <class> class Sums, class T>
inline T runningStatistic(const Sums<T>& sums, uint32_t n, int32_t fcn) {
  return statisticOf(varianceOf(sums, static_cast<T>(n), static_cast<T>(n - 1u)), fcn);
}

// A channel's record in StdVarData; T values are kept in the doubles exactly.
template <class T>
inline RealSums<T> loadRealSums(const double* record) {
  return {static_cast<T>(record[0]), static_cast<T>(record[1])};
}
template <class T>
inline ComplexSums<T> loadComplexSums(const double* record) {
  return {static_cast<T>(record[0]), static_cast<T>(record[1]), static_cast<T>(record[2])};
}
template <class T>
inline void storeSums(double* record, const RealSums<T>& sums) {
  record[0] = sums.sumVal;
  record[1] = sums.sumSq;
}
template <class T>
inline void storeSums(double* record, const ComplexSums<T>& sums) {
  record[0] = sums.sumRe;
  record[1] = sums.sumIm;
  record[2] = sums.sumSq;
}

// Input port 0's elements; a complex element is two consecutive values.
template <class T>
inline const T* dataInput(const BlockRecord* S) {
  return static_cast<const T*>(S->inputPorts[0].signal);
}

// rows x cols elements, none for a negative count.
inline size_t elementCount(int32_t rows, int32_t cols) {
  if (rows <= 0 || cols <= 0) return 0;
  return static_cast<size_t>(rows) * static_cast<size_t>(cols);
}

#endif  // MELQUARVENT_BLOCK_STAT_FORMULAS_H
