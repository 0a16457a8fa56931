// The statistics written straight from their formulas, one sample at a time.
#include "stats_reference.h"

#include <cmath>
#include <cstddef>

// The yardstick stays scalar: the compiler turns none of these loops into
// vector code, whatever the optimisation level.
#if defined(__clang__)
#define SCALAR_LOOP _Pragma("clang loop vectorize(disable) interleave(disable)")
#else
#define SCALAR_LOOP
#pragma GCC optimize("no-tree-vectorize", "no-tree-slp-vectorize")
#endif

namespace stats_reference {

namespace {

// The largest uint32_t. One more sample would wrap the counter to 0, which means restart, so both
// running functions test for it before adding 1.
constexpr uint32_t COUNTER_LIMIT = 4294967295u;

// The running sums of one channel, in the element type. A real channel
// leaves im at 0 and never reads it.
template <class T>
struct Sums {
  // These zeros make a default Sums an empty channel, which nonRunningOf and runningFrameOf rely
  // on.
  T re = 0;
  T im = 0;
  T sq = 0;
};

template <class T>
void add(Sums<T>& s, const T* element, bool complex) {
  if (complex) {
    s.re = s.re + element[0];
    s.im = s.im + element[1];
    // The two squares are added together before they join sq. Adding them to sq one at a time
    // could round differently and spoil the bit-for-bit comparison.
    s.sq = s.sq + (element[0] * element[0] + element[1] * element[1]);
  } else {
    s.re = s.re + element[0];
    s.sq = s.sq + element[0] * element[0];
  }
}

// The sums of a channel that holds only this element.
template <class T>
Sums<T> seed(const T* element, bool complex) {
  Sums<T> s;
  // Assigned, not added to 0: 0.0 + -0.0 gives +0.0, so only assignment keeps the sign of a first
  // sample of -0.0.
  s.re = element[0];
  if (complex) {
    s.im = element[1];
    s.sq = element[0] * element[0] + element[1] * element[1];
  } else {
    s.sq = element[0] * element[0];
  }
  return s;
}

// Samples 1, 2, 3 give re = 6, sq = 14 and (14 - 36 / 3) / 2 = 1. Rounding can leave v slightly
// negative, and its square root is then NaN. With n = 1 the divisor is 0, so the running callers
// output 0 themselves.
template <class T>
T statistic(const Sums<T>& s, T n, T nMinus1, bool complex, int32_t fcn) {
  T v;
  if (complex)
    v = (s.sq - (s.re * s.re + s.im * s.im) / n) / nMinus1;
  else
    v = (s.sq - s.re * s.re / n) / nMinus1;
  return fcn == STD_DEV ? std::sqrt(v) : v;
}

template <class T>
T runningStatistic(const Sums<T>& s, uint32_t n, bool complex, int32_t fcn) {
  // Subtracted as integers, then converted. For float, n = 16777217 rounds to 16777216, and
  // subtracting 1 after that would give 16777215 instead of 16777216.
  const uint32_t nMinus1 = n - 1u;
  return statistic(s, static_cast<T>(n), static_cast<T>(nMinus1), complex, fcn);
}

size_t fieldsOf(bool complex) {
  return complex ? 3 : 2;
}
size_t partsOf(bool complex) {
  return complex ? 2 : 1;
}

// Records lie back to back, so complex channel 2 starts at sums[6]. Narrowing to float loses
// nothing for values that store widened from float.
template <class T>
Sums<T> load(const double* sums, size_t channel, bool complex) {
  const double* record = sums + channel * fieldsOf(complex);
  Sums<T> s;
  s.re = static_cast<T>(record[0]);
  if (complex) {
    s.im = static_cast<T>(record[1]);
    s.sq = static_cast<T>(record[2]);
  } else {
    s.sq = static_cast<T>(record[1]);
  }
  return s;
}

template <class T>
void store(double* sums, size_t channel, bool complex, const Sums<T>& s) {
  double* record = sums + channel * fieldsOf(complex);
  record[0] = s.re;
  if (complex) {
    record[1] = s.im;
    record[2] = s.sq;
  } else {
    record[1] = s.sq;
  }
}

size_t count(int32_t rows, int32_t cols) {
  // Widened before multiplying, since 65536 x 65536 does not fit in int32_t. An empty or negative
  // dimension gives no channels.
  return rows > 0 && cols > 0 ? static_cast<size_t>(rows) * static_cast<size_t>(cols) : 0;
}

template <class T>
void nonRunningOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                  T* output) {
  SCALAR_LOOP
  for (int32_t j = 0; j < cols; ++j) {
    Sums<T> s;
    SCALAR_LOOP
    for (int32_t k = 0; k < rows; ++k) {
      // Column-major: with rows = 3, column 1, row 2 is element 5.
      const size_t element = static_cast<size_t>(j) * rows + k;
      add(s, input + element * partsOf(complex), complex);
    }
    output[j] = statistic(s, static_cast<T>(rows), static_cast<T>(rows - 1), complex, fcn);
  }
}

template <class T>
int runningSampleOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                    RunningState state, T* output) {
  const size_t channels = count(rows, cols);
  int warnings = 0;
  // Decided once, before the loop, because all channels share the counter and must restart in the
  // same step.
  bool restart = *state.counter == 0;
  if (restart) {
    *state.counter = 1;
  } else if (*state.counter == COUNTER_LIMIT) {
    ++warnings;
    *state.counter = 1;
    restart = true;
  } else {
    *state.counter = *state.counter + 1u;
  }
  SCALAR_LOOP
  for (size_t i = 0; i < channels; ++i) {
    const T* element = input + i * partsOf(complex);
    if (restart) {
      // The old sums are overwritten without being read, so their contents do not matter on a
      // restart.
      store(state.sums, i, complex, seed(element, complex));
      output[i] = T(0);
      continue;
    }
    Sums<T> s = load<T>(state.sums, i, complex);
    add(s, element, complex);
    store(state.sums, i, complex, s);
    output[i] = runningStatistic(s, *state.counter, complex, fcn);
  }
  return warnings;
}

template <class T>
int runningFrameOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                   RunningState state, T* output) {
  // Every column starts from this count, as its rows are further samples of its own channel. The
  // shared counter is therefore written back only after the last column.
  const uint32_t onEntry = *state.counter;
  int warnings = 0;
  uint32_t n = onEntry;
  SCALAR_LOOP
  for (int32_t j = 0; j < cols; ++j) {
    Sums<T> s = onEntry == 0 ? Sums<T>{} : load<T>(state.sums, static_cast<size_t>(j), complex);
    n = onEntry;
    SCALAR_LOOP
    for (int32_t k = 0; k < rows; ++k) {
      // Entering at 4294967294 with three rows, n becomes 4294967295, then 1 with a warning and
      // emptied sums, then 2.
      if (n == COUNTER_LIMIT) {
        ++warnings;
        n = 1;
        s = Sums<T>{};
      } else {
        n = n + 1u;
      }
      const size_t element = static_cast<size_t>(j) * rows + k;
      add(s, input + element * partsOf(complex), complex);
      output[element] = n == 1 ? T(0) : runningStatistic(s, n, complex, fcn);
    }
    store(state.sums, static_cast<size_t>(j), complex, s);
  }
  *state.counter = n;
  return warnings;
}

}  // namespace

void nonRunning(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                double* output) {
  // The overload fixes T, so float input is summed and divided in float, not in double.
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

}  // namespace stats_reference
