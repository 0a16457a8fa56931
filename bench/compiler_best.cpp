// The statistics as plain loops, for the compiler to vectorise as it can.
// This file is built with -march=native: it includes no header with inline
// functions, so that nothing built for this machine can stand in for the
// portable code of another file at link time.
#include "compiler_best.h"

#include <cstddef>

namespace compiler_best {

namespace {

// The largest uint32_t value: one more increment would wrap the counter to 0, which stands for a
// run not yet started.
constexpr uint32_t COUNTER_LIMIT = 4294967295u;

// The builtins stand in for cmath, whose inline functions this file must not pull in. The two
// overloads keep a float root in float arithmetic.
inline double root(double v) {
  return __builtin_sqrt(v);
}
inline float root(float v) {
  return __builtin_sqrtf(v);
}

// The sums of one channel in the element type; a real channel leaves im at 0.
template <class T>
struct Sums {
  T re = 0;
  T im = 0;
  T sq = 0;
};

// The parentheses fix the rounding order: both squares of a complex element are added to each
// other first, then to the sum. Another grouping could change the last bits, which have to equal
// the block's.
template <class T, bool COMPLEX>
inline void add(Sums<T>& s, const T* element) {
  s.re = s.re + element[0];
  if (COMPLEX) {
    s.im = s.im + element[1];
    s.sq = s.sq + (element[0] * element[0] + element[1] * element[1]);
  } else {
    s.sq = s.sq + element[0] * element[0];
  }
}

// The sums of a channel that holds only this element (a zero keeps its sign).
template <class T, bool COMPLEX>
inline Sums<T> seed(const T* element) {
  Sums<T> s;
  // Assigned rather than added, because 0 + -0.0 is +0.0 and would lose the sign.
  s.re = element[0];
  if (COMPLEX) {
    s.im = element[1];
    s.sq = element[0] * element[0] + element[1] * element[1];
  } else {
    s.sq = element[0] * element[0];
  }
  return s;
}

// Variance with divisor n - 1 from the sums alone. Samples 1, 2, 3 give re = 6 and sq = 14, so (14
// - 36 / 3) / 2 = 1. Needs n of at least 2, since nMinus1 divides.
template <class T, bool COMPLEX, bool STD>
inline T statistic(const Sums<T>& s, T n, T nMinus1) {
  const T squared = COMPLEX ? s.re * s.re + s.im * s.im : s.re * s.re;
  const T v = (s.sq - squared / n) / nMinus1;
  return STD ? root(v) : v;
}

// A record holds doubles for either element type, laid out re, sq for a real channel and re, im,
// sq for a complex one. Values that store widened from float come back unchanged.
template <class T, bool COMPLEX>
inline Sums<T> load(const double* record) {
  Sums<T> s;
  s.re = static_cast<T>(record[0]);
  if (COMPLEX) s.im = static_cast<T>(record[1]);
  s.sq = static_cast<T>(record[COMPLEX ? 2 : 1]);
  return s;
}

template <class T, bool COMPLEX>
inline void store(double* record, const Sums<T>& s) {
  record[0] = s.re;
  if (COMPLEX) record[1] = s.im;
  record[COMPLEX ? 2 : 1] = s.sq;
}

constexpr size_t fieldsOf(bool complex) {
  return complex ? 3 : 2;
}
constexpr size_t partsOf(bool complex) {
  return complex ? 2 : 1;
}

// Columns lie one after the other, complex values as pairs: with 64 rows, row 2 of column 1 is
// element 66 and starts at value 132 when complex. Fewer than 2 rows would leave no usable divisor
// in nMinus1.
template <class T, bool COMPLEX, bool STD>
void nonRunningOf(const T* input, size_t rows, size_t cols, T* output) {
  const T n = static_cast<T>(rows), nMinus1 = static_cast<T>(rows - 1);
  for (size_t j = 0; j < cols; ++j) {
    Sums<T> s;
    for (size_t k = 0; k < rows; ++k) add<T, COMPLEX>(s, input + (j * rows + k) * partsOf(COMPLEX));
    output[j] = statistic<T, COMPLEX, STD>(s, n, nMinus1);
  }
}

template <class T, bool COMPLEX, bool STD>
int runningSampleOf(const T* input, size_t channels, RunningState state, T* output) {
  const int warnings = *state.counter == COUNTER_LIMIT ? 1 : 0;
  // All channels share this count. A counter of 0 or at the limit restarts at 1, otherwise it
  // advances by one: 5 becomes 6.
  const uint32_t count = *state.counter == 0 || warnings ? 1u : *state.counter + 1u;
  *state.counter = count;
  // A restart overwrites the records without reading them, so their former contents don't matter.
  // One sample has no spread and would divide by zero in statistic, hence the output of 0.
  if (count == 1) {
    for (size_t i = 0; i < channels; ++i) {
      store<T, COMPLEX>(state.sums + i * fieldsOf(COMPLEX),
                        seed<T, COMPLEX>(input + i * partsOf(COMPLEX)));
      output[i] = T(0);
    }
    return warnings;
  }
  const T n = static_cast<T>(count), nMinus1 = static_cast<T>(count - 1u);
  for (size_t i = 0; i < channels; ++i) {
    double* record = state.sums + i * fieldsOf(COMPLEX);
    Sums<T> s = load<T, COMPLEX>(record);
    add<T, COMPLEX>(s, input + i * partsOf(COMPLEX));
    store<T, COMPLEX>(record, s);
    output[i] = statistic<T, COMPLEX, STD>(s, n, nMinus1);
  }
  return warnings;
}

// The columns are independent channels passing through the same counts, so each starts again from
// the counter on entry and the shared counter is written once, after the last column. Writing it
// inside the column loop is harmless only because onEntry was saved first.
template <class T, bool COMPLEX, bool STD>
int runningFrameOf(const T* input, size_t rows, size_t cols, RunningState state, T* output) {
  const uint32_t onEntry = *state.counter;
  uint32_t n = onEntry;
  int warnings = 0;
  for (size_t j = 0; j < cols; ++j) {
    double* record = state.sums + j * fieldsOf(COMPLEX);
    // A fresh run starts from zero sums and adds to them, so a first sample of -0.0 leaves re at
    // +0.0 here, unlike in seed.
    Sums<T> s = onEntry == 0 ? Sums<T>{} : load<T, COMPLEX>(record);
    n = onEntry;
    for (size_t k = 0; k < rows; ++k) {
      // The overflow may fall in mid-column: entering at 4294967294 with three rows gives the
      // counts 4294967295, 1, 2, and the second output is 0. Each column passes the limit by
      // itself, so eight columns add eight warnings, where a sample-based step reports one.
      if (n == COUNTER_LIMIT) {
        ++warnings;
        n = 1;
        s = Sums<T>{};
      } else {
        n = n + 1u;
      }
      const size_t element = j * rows + k;
      add<T, COMPLEX>(s, input + element * partsOf(COMPLEX));
      output[element] =
          n == 1 ? T(0) : statistic<T, COMPLEX, STD>(s, static_cast<T>(n), static_cast<T>(n - 1u));
    }
    // With no rows this writes back the sums as loaded, or zeros if the counter was 0.
    store<T, COMPLEX>(record, s);
  }
  *state.counter = n;
  return warnings;
}

// Negative dimensions become 0 and so give empty loops; a direct cast of -1 to size_t would be a
// huge bound.
size_t count(int32_t value) {
  return value > 0 ? static_cast<size_t>(value) : 0;
}

// The loops instantiated for each kind of input and statistic, chosen once.
template <class T>
void nonRunningOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                  T* output) {
  const size_t r = count(rows), c = count(cols);
  // Any code other than STD_DEV is computed as a variance. The choice is made here, before the
  // loops, so that no test of it runs per element.
  const bool stdDev = fcn == stats_reference::STD_DEV;
  if (complex)
    return stdDev ? nonRunningOf<T, true, true>(input, r, c, output)
                  : nonRunningOf<T, true, false>(input, r, c, output);
  return stdDev ? nonRunningOf<T, false, true>(input, r, c, output)
                : nonRunningOf<T, false, false>(input, r, c, output);
}

template <class T>
int runningSampleOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                    RunningState state, T* output) {
  // The shape doesn't matter to a sample-based step: a 4 by 3 input is twelve channels in storage
  // order.
  const size_t channels = count(rows) * count(cols);
  const bool stdDev = fcn == stats_reference::STD_DEV;
  if (complex)
    return stdDev ? runningSampleOf<T, true, true>(input, channels, state, output)
                  : runningSampleOf<T, true, false>(input, channels, state, output);
  return stdDev ? runningSampleOf<T, false, true>(input, channels, state, output)
                : runningSampleOf<T, false, false>(input, channels, state, output);
}

template <class T>
int runningFrameOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                   RunningState state, T* output) {
  const size_t r = count(rows), c = count(cols);
  const bool stdDev = fcn == stats_reference::STD_DEV;
  if (complex)
    return stdDev ? runningFrameOf<T, true, true>(input, r, c, state, output)
                  : runningFrameOf<T, true, false>(input, r, c, state, output);
  return stdDev ? runningFrameOf<T, false, true>(input, r, c, state, output)
                : runningFrameOf<T, false, false>(input, r, c, state, output);
}

}  // namespace

// The entry points are plain overloads that let the pointer type select the element type, which
// keeps the templates private to this file.
void nonRunning(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                double* output) {
  nonRunningOf(input, rows, cols, complex, fcn, output);
}
void nonRunning(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                float* output) {
  nonRunningOf(input, rows, cols, complex, fcn, output);
}

int runningSample(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                  RunningState state, double* output) {
  return runningSampleOf(input, rows, cols, complex, fcn, state, output);
}
int runningSample(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                  RunningState state, float* output) {
  return runningSampleOf(input, rows, cols, complex, fcn, state, output);
}

int runningFrame(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                 RunningState state, double* output) {
  return runningFrameOf(input, rows, cols, complex, fcn, state, output);
}
int runningFrame(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                 RunningState state, float* output) {
  return runningFrameOf(input, rows, cols, complex, fcn, state, output);
}

}  // namespace compiler_best
