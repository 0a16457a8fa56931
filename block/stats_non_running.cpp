// Non-running statistics: each column of the current input reduced to one
// value, in one sequential pass over the input.
#include "stat_formulas.h"
#include "stats.h"

template <class T>
void stdVarNonRunningReal(BlockRecord* S, T* y, int32_t rows, int32_t cols, int32_t fcn) {
  const T* u = dataInput<T>(S);
  const T n = static_cast<T>(rows);
  // Both divisors are converted once for all columns; with rows = 1, nMinus1 is 0 and reaches
  // varianceOf as such.
  const T nMinus1 = static_cast<T>(rows - 1);
  for (int32_t j = 0; j < cols; ++j) {
    RealSums<T> sums{T(0), T(0)};
    // u is not reset between columns: the input is column-major, so after rows samples it stands
    // at the next column's start.
    for (int32_t k = 0; k < rows; ++k) addSample(sums, *u++);
    y[j] = statisticOf(varianceOf(sums, n, nMinus1), fcn);
  }
}

template <class T>
void stdVarNonRunningComplex(BlockRecord* S, T* y, int32_t rows, int32_t cols, int32_t fcn) {
  const T* u = dataInput<T>(S);
  const T n = static_cast<T>(rows);
  const T nMinus1 = static_cast<T>(rows - 1);
  for (int32_t j = 0; j < cols; ++j) {
    ComplexSums<T> sums{T(0), T(0), T(0)};
    // Elements are (real, imaginary) pairs, hence the step of 2: a column of 3 rows uses 6 values
    // of T.
    for (int32_t k = 0; k < rows; ++k, u += 2) addSample(sums, u[0], u[1]);
    y[j] = statisticOf(varianceOf(sums, n, nMinus1), fcn);
  }
}

// The template bodies are visible only in this source file, so callers elsewhere link against
// these double and float instantiations.
template void stdVarNonRunningReal<double>(BlockRecord*, double*, int32_t, int32_t, int32_t);
template void stdVarNonRunningReal<float>(BlockRecord*, float*, int32_t, int32_t, int32_t);
template void stdVarNonRunningComplex<double>(BlockRecord*, double*, int32_t, int32_t, int32_t);
template void stdVarNonRunningComplex<float>(BlockRecord*, float*, int32_t, int32_t, int32_t);
