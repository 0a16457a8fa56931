// Non-running statistics: each column of the current input reduced to one
// value, in one sequential pass over the input.
#include "block/stats.h"
#include "block/stats_channel_kernels.h"
#include "block/stats_input.h"
#include "block/stats_kernels.h"
#include "block/stats_records.h"

namespace {

// The columns are independent, so the kernels reduce several at once; each
// column's sums are still added in row order.
template <class Channel, class T>
void nonRunningStep(BlockRecord* S, T* y, int32_t rows, int32_t cols, int32_t fcn) {
  nonRunningKernel<Channel>(kernelsOf<T>(widestStatsKernels()))(dataInput<T>(S), y, rows, cols,
                                                                fcn);
}

}  // namespace

template <class T>
void stdVarNonRunningReal(BlockRecord* S, T* y, int32_t rows, int32_t cols, int32_t fcn) {
  nonRunningStep<RealChannel>(S, y, rows, cols, fcn);
}

template <class T>
void stdVarNonRunningComplex(BlockRecord* S, T* y, int32_t rows, int32_t cols, int32_t fcn) {
  nonRunningStep<ComplexChannel>(S, y, rows, cols, fcn);
}

template void stdVarNonRunningReal<double>(BlockRecord*, double*, int32_t, int32_t, int32_t);
template void stdVarNonRunningReal<float>(BlockRecord*, float*, int32_t, int32_t, int32_t);
template void stdVarNonRunningComplex<double>(BlockRecord*, double*, int32_t, int32_t, int32_t);
template void stdVarNonRunningComplex<float>(BlockRecord*, float*, int32_t, int32_t, int32_t);
