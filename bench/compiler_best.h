// "The compiler's best": the statistics as plain loops straight from the
// formulas, like the scalar loop, but built with the machine's whole
// instruction set (-march=native) and auto-vectorisation on, still with no
// contraction into fused multiply-adds. The same interface and the same bits
// as stats_reference; what the compiler makes of the loops is its own.
#ifndef MELQUARVENT_BENCH_COMPILER_BEST_H
#define MELQUARVENT_BENCH_COMPILER_BEST_H

#include <cstdint>

#include "stats_reference.h"

namespace compiler_best {

using stats_reference::RunningState;

// One statistic per column; rows >= 2.
void nonRunning(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                double* output);
void nonRunning(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                float* output);

// Every element a channel with one new sample. Returns the number of counter
// overflow warnings the step raises.
int runningSample(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                  RunningState state, double* output);
int runningSample(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                  RunningState state, float* output);

// Every column a channel with rows new samples, row 0 the oldest. Returns
// the number of counter overflow warnings the step raises.
int runningFrame(const double* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                 RunningState state, double* output);
int runningFrame(const float* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                 RunningState state, float* output);

}  // namespace compiler_best

#endif  // MELQUARVENT_BENCH_COMPILER_BEST_H
