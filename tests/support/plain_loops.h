// The block's statistics as the plain loops a user would write, straight
// from the formulas, with the kind of input and the statistic chosen once
// per call: the reference of the tests (stats_reference.cpp, built as
// scalar code), the benchmark's plain loop (bench/plain_loop.cpp, built as
// the project builds) and its compiler's best (bench/compiler_best.cpp,
// built for the machine, non-running columns side by side) are all these
// loops.
//
// Every operation is one rounded IEEE operation in the element type T, in
// the order of the formulas:
//   real:    v = (sumSq - sumVal * sumVal / n) / (n - 1)
//   complex: v = (sumSq - (sumRe * sumRe + sumIm * sumIm) / n) / (n - 1)
// and the standard deviation is sqrt(v). Inputs are column-major rows x cols
// arrays; a complex element is two consecutive values (real part first).
// Running state: one sample counter shared by all channels (0: the next step
// restarts) and per channel {sumVal, sumSq} (real) or {sumRe, sumIm, sumSq}
// (complex) as doubles.
//
// Internal linkage, and no header with inline functions of external linkage:
// each file builds the loops with its own flags, and nothing built for one
// machine can stand in for another file's code at link time.
#ifndef MELQUARVENT_TESTS_PLAIN_LOOPS_H
#define MELQUARVENT_TESTS_PLAIN_LOOPS_H

#include <cstddef>
#include <cstdint>

namespace plain_loops {
namespace {

constexpr uint32_t COUNTER_LIMIT = 4294967295u;

inline double root(double v) {
  return __builtin_sqrt(v);
}
inline float root(float v) {
  return __builtin_sqrtf(v);
}

constexpr size_t fieldsOf(bool complex) {
  return complex ? 3 : 2;
}
constexpr size_t partsOf(bool complex) {
  return complex ? 2 : 1;
}

// The running sums of one channel, in the element type. A real channel
// leaves im at 0 and never reads it.
template <class T>
struct Sums {
  T re = 0;
  T im = 0;
  T sq = 0;
};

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
  s.re = element[0];
  if (COMPLEX) {
    s.im = element[1];
    s.sq = element[0] * element[0] + element[1] * element[1];
  } else {
    s.sq = element[0] * element[0];
  }
  return s;
}

template <class T, bool COMPLEX, bool STD_DEV>
inline T statistic(const Sums<T>& s, T n, T nMinus1) {
  const T squared = COMPLEX ? s.re * s.re + s.im * s.im : s.re * s.re;
  const T v = (s.sq - squared / n) / nMinus1;
  return STD_DEV ? root(v) : v;
}

// A running statistic with n >= 2, n - 1 formed in unsigned arithmetic.
template <class T, bool COMPLEX, bool STD_DEV>
inline T runningStatistic(const Sums<T>& s, uint32_t n) {
  return statistic<T, COMPLEX, STD_DEV>(s, static_cast<T>(n), static_cast<T>(n - 1u));
}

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

// One statistic per column, output[0 .. cols - 1], column after column;
// every column holds rows >= 2 samples.
template <class T, bool COMPLEX, bool STD_DEV>
void nonRunning(const T* input, size_t rows, size_t cols, T* output) {
  const T n = static_cast<T>(rows), nMinus1 = static_cast<T>(rows - 1);
  for (size_t j = 0; j < cols; ++j) {
    Sums<T> s;
    for (size_t k = 0; k < rows; ++k) add<T, COMPLEX>(s, input + (j * rows + k) * partsOf(COMPLEX));
    output[j] = statistic<T, COMPLEX, STD_DEV>(s, n, nMinus1);
  }
}

// Running, sample-based: each of the channels is a channel with one new
// sample; one output per channel. Returns the number of counter overflow
// warnings the step raises (0 or 1).
template <class T, bool COMPLEX, bool STD_DEV>
int runningSample(const T* input, size_t channels, uint32_t* counter, double* sums, T* output) {
  const int warnings = *counter == COUNTER_LIMIT ? 1 : 0;
  const uint32_t n = *counter == 0 || warnings ? 1u : *counter + 1u;
  *counter = n;
  if (n == 1) {
    for (size_t i = 0; i < channels; ++i) {
      store<T, COMPLEX>(sums + i * fieldsOf(COMPLEX),
                        seed<T, COMPLEX>(input + i * partsOf(COMPLEX)));
      output[i] = T(0);
    }
    return warnings;
  }
  for (size_t i = 0; i < channels; ++i) {
    double* record = sums + i * fieldsOf(COMPLEX);
    Sums<T> s = load<T, COMPLEX>(record);
    add<T, COMPLEX>(s, input + i * partsOf(COMPLEX));
    store<T, COMPLEX>(record, s);
    output[i] = runningStatistic<T, COMPLEX, STD_DEV>(s, n);
  }
  return warnings;
}

// Running, frame-based: each column is a channel with rows new samples, row
// 0 the oldest; one output per element. Returns the number of counter
// overflow warnings the step raises (one per column that passes the limit).
template <class T, bool COMPLEX, bool STD_DEV>
int runningFrame(const T* input, size_t rows, size_t cols, uint32_t* counter, double* sums,
                 T* output) {
  const uint32_t onEntry = *counter;
  uint32_t n = onEntry;
  int warnings = 0;
  for (size_t j = 0; j < cols; ++j) {
    double* record = sums + j * fieldsOf(COMPLEX);
    Sums<T> s = onEntry == 0 ? Sums<T>{} : load<T, COMPLEX>(record);
    n = onEntry;
    for (size_t k = 0; k < rows; ++k) {
      if (n == COUNTER_LIMIT) {
        ++warnings;
        n = 1;
        s = Sums<T>{};
      } else {
        n = n + 1u;
      }
      const size_t element = j * rows + k;
      add<T, COMPLEX>(s, input + element * partsOf(COMPLEX));
      output[element] = n == 1 ? T(0) : runningStatistic<T, COMPLEX, STD_DEV>(s, n);
    }
    store<T, COMPLEX>(record, s);
  }
  *counter = n;
  return warnings;
}

// count as a size, none for a negative one.
inline size_t sizeOf(int32_t count) {
  return count > 0 ? static_cast<size_t>(count) : 0;
}

// loop.template operator()<COMPLEX, STD_DEV>(), with the kind of input and
// the statistic chosen once.
template <class Loop>
inline auto chosenOnce(bool complex, bool stdDev, Loop loop) {
  if (complex)
    return stdDev ? loop.template operator()<true, true>()
                  : loop.template operator()<true, false>();
  return stdDev ? loop.template operator()<false, true>()
                : loop.template operator()<false, false>();
}

}  // namespace
}  // namespace plain_loops

// The interface of stats_reference.h (nonRunning, runningSample and
// runningFrame, each for double and float, with RunningState) in the
// namespace where it is expanded: the running steps the loops above, the
// non-running step NON_RUNNING<T, COMPLEX, STD_DEV>(input, rows, cols,
// output), the kind of input and the statistic chosen once per call.
#define PLAIN_LOOPS_INTERFACE(NON_RUNNING)                                                       \
  namespace {                                                                                    \
  template <class T>                                                                             \
  void nonRunningOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,       \
                    T* output) {                                                                 \
    plain_loops::chosenOnce(complex, fcn == stats_reference::STD_DEV, [&]<bool C, bool S>() {    \
      NON_RUNNING<T, C, S>(input, plain_loops::sizeOf(rows), plain_loops::sizeOf(cols), output); \
    });                                                                                          \
  }                                                                                              \
  template <class T>                                                                             \
  int runningSampleOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,     \
                      RunningState state, T* output) {                                           \
    return plain_loops::chosenOnce(                                                              \
        complex, fcn == stats_reference::STD_DEV, [&]<bool C, bool S>() {                        \
          return plain_loops::runningSample<T, C, S>(                                            \
              input, plain_loops::sizeOf(rows) * plain_loops::sizeOf(cols), state.counter,       \
              state.sums, output);                                                               \
        });                                                                                      \
  }                                                                                              \
  template <class T>                                                                             \
  int runningFrameOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,      \
                     RunningState state, T* output) {                                            \
    return plain_loops::chosenOnce(                                                              \
        complex, fcn == stats_reference::STD_DEV, [&]<bool C, bool S>() {                        \
          return plain_loops::runningFrame<T, C, S>(input, plain_loops::sizeOf(rows),            \
                                                    plain_loops::sizeOf(cols), state.counter,    \
                                                    state.sums, output);                         \
        });                                                                                      \
  }                                                                                              \
  }                                                                                              \
  void nonRunning(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,    \
                  double* output) {                                                              \
    nonRunningOf(input, rows, cols, complex, fcn, output);                                       \
  }                                                                                              \
  void nonRunning(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,     \
                  float* output) {                                                               \
    nonRunningOf(input, rows, cols, complex, fcn, output);                                       \
  }                                                                                              \
  int runningSample(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,  \
                    RunningState state, double* output) {                                        \
    return runningSampleOf(input, rows, cols, complex, fcn, state, output);                      \
  }                                                                                              \
  int runningSample(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,   \
                    RunningState state, float* output) {                                         \
    return runningSampleOf(input, rows, cols, complex, fcn, state, output);                      \
  }                                                                                              \
  int runningFrame(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,   \
                   RunningState state, double* output) {                                         \
    return runningFrameOf(input, rows, cols, complex, fcn, state, output);                       \
  }                                                                                              \
  int runningFrame(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,    \
                   RunningState state, float* output) {                                          \
    return runningFrameOf(input, rows, cols, complex, fcn, state, output);                       \
  }

#endif  // MELQUARVENT_TESTS_PLAIN_LOOPS_H
