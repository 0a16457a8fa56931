// The reference: the plain loops of plain_loops.h, built as scalar code
// (tests/support/CMakeLists.txt turns auto-vectorisation off for this file),
// so that the yardstick stays scalar whatever the optimisation level.
#include "stats_reference.h"

#include "plain_loops.h"

namespace stats_reference {

namespace {

using plain_loops::chosenOnce;
using plain_loops::sizeOf;

template <class T>
void nonRunningOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                  T* output) {
  chosenOnce(complex, fcn == STD_DEV, [&]<bool COMPLEX, bool STD>() {
    plain_loops::nonRunning<T, COMPLEX, STD>(input, sizeOf(rows), sizeOf(cols), output);
  });
}

template <class T>
int runningSampleOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                    RunningState state, T* output) {
  return chosenOnce(complex, fcn == STD_DEV, [&]<bool COMPLEX, bool STD>() {
    return plain_loops::runningSample<T, COMPLEX, STD>(input, sizeOf(rows) * sizeOf(cols),
                                                       state.counter, state.sums, output);
  });
}

template <class T>
int runningFrameOf(const T* input, int32_t rows, int32_t cols, bool complex, int32_t fcn,
                   RunningState state, T* output) {
  return chosenOnce(complex, fcn == STD_DEV, [&]<bool COMPLEX, bool STD>() {
    return plain_loops::runningFrame<T, COMPLEX, STD>(input, sizeOf(rows), sizeOf(cols),
                                                      state.counter, state.sums, output);
  });
}

}  // namespace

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

}  // namespace stats_reference
