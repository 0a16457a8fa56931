// A plain, scalar statement of the block's statistics on plain arrays: the
// yardstick that the block's output step is compared with, bit for bit. The
// loops and their arithmetic are those of plain_loops.h, built as scalar
// code (the benchmark's plain peers build the same loops in bench/).
//
// Inputs are column-major rows x cols arrays; a complex element is two
// consecutive values (real part first). Every operation is one rounded IEEE
// operation in the element type, in the order of the formulas:
//   real:    v = (sumSq - sumVal * sumVal / n) / (n - 1)
//   complex: v = (sumSq - (sumRe * sumRe + sumIm * sumIm) / n) / (n - 1)
// and the standard deviation is sqrt(v).
#ifndef MELQUARVENT_TESTS_STATS_REFERENCE_H
#define MELQUARVENT_TESTS_STATS_REFERENCE_H

#include <cstdint>

namespace stats_reference {

constexpr int32_t VARIANCE = 0;
constexpr int32_t STD_DEV = 1;

// The state a running block keeps: one sample counter shared by all
// channels (0: the next step restarts) and per channel {sumVal, sumSq}
// (real) or {sumRe, sumIm, sumSq} (complex) as doubles.
struct RunningState {
  uint32_t* counter;
  double* sums;
};

// The loops' interface, declared in the namespace where it is expanded
// (here, and for the benchmark's plain loops):
//   nonRunning: one statistic per column, output[0 .. cols - 1]; every
//     column holds rows >= 2 samples.
//   runningSample: each of the rows x cols elements is a channel with one
//     new sample. One output per element. Returns the number of counter
//     overflow warnings the step raises (0 or 1).
//   runningFrame: each column is a channel with rows new samples, row 0 the
//     oldest. One output per element. Returns the number of counter overflow
//     warnings the step raises (one per column that passes the limit).
#define STATS_LOOPS_DECLARATIONS                                                                \
  void nonRunning(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,   \
                  double* output);                                                              \
  void nonRunning(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,    \
                  float* output);                                                               \
  int runningSample(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn, \
                    stats_reference::RunningState state, double* output);                       \
  int runningSample(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,  \
                    stats_reference::RunningState state, float* output);                        \
  int runningFrame(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,  \
                   stats_reference::RunningState state, double* output);                        \
  int runningFrame(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,   \
                   stats_reference::RunningState state, float* output);

STATS_LOOPS_DECLARATIONS

}  // namespace stats_reference

#endif  // MELQUARVENT_TESTS_STATS_REFERENCE_H
