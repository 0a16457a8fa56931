// The output step: one value per column of the current input (non-running),
// or the running statistics per channel after the reset input is applied.
#include <cstdint>

#include "block/block_methods.h"
#include "block/block_ports.h"
#include "block/params.h"
#include "block/reset_input.h"
#include "block/stats.h"
#include "block/work_layout.h"
#include "helpers/port_queries.h"
#include "plenvask/host_constants.h"

namespace {

// What the step needs to know about the data input.
struct InputShape {
  int32_t rows;  // samples per column
  int32_t cols;  // columns
  int32_t width;
  bool complex;
  bool frame;
};

InputShape dataInputShape(const BlockRecord* S) {
  InputShape shape{};
  getInputRowsCols(S, DATA_INPUT, &shape.rows, &shape.cols);
  shape.width = S->inputPorts[DATA_INPUT].width;
  shape.complex = S->inputPorts[DATA_INPUT].complexSignal == CPLX_YES;
  shape.frame = isInputFrameBased(S, DATA_INPUT);
  // Rows and columns come from the first two dimensions only. An input with a
  // further dimension of size 0 holds fewer elements than they count; it is
  // taken as holding no samples, so nothing outside its signal is read and
  // nothing outside the output is written.
  if (static_cast<int64_t>(shape.rows) * shape.cols > shape.width) shape.rows = 0;
  return shape;
}

// A scalar input, or a frame of one sample per column, has no spread: zeros.
template <class T>
void computeNonRunning(BlockRecord* S, T* y, const InputShape& in, int32_t fcn) {
  if (in.width == 1) {
    y[0] = T(0);
    return;
  }
  if (in.frame && in.rows == 1) {
    for (int32_t j = 0; j < in.cols; ++j) y[j] = T(0);
    return;
  }
  if (in.complex)
    stdVarNonRunningComplex(S, y, in.rows, in.cols, fcn);
  else
    stdVarNonRunningReal(S, y, in.rows, in.cols, fcn);
}

// A reset request restarts the statistics with this step's samples.
template <class T>
void computeRunning(BlockRecord* S, T* y, const InputShape& in, int32_t fcn) {
  if (!hasRunningWorkStorage(S)) return;
  uint32_t* counter = iterationCounter(S);
  if (resetPortParam(S) && S->sizes.numInputPorts > 1 &&
      isResetRequested(S->inputPorts[RESET_INPUT]))
    *counter = 0;
  if (in.frame) {
    if (in.complex) return stdVarRunningFrameComplex(S, y, in.rows, in.cols, counter, fcn);
    return stdVarRunningFrameReal(S, y, in.rows, in.cols, counter, fcn);
  }
  if (in.complex) return stdVarRunningSampleComplex(S, y, in.rows, in.cols, counter, fcn);
  stdVarRunningSampleReal(S, y, in.rows, in.cols, counter, fcn);
}

template <class T>
void computeOutputs(BlockRecord* S) {
  const int32_t fcn = fcnParam(S);
  const InputShape in = dataInputShape(S);
  T* y = static_cast<T*>(S->outputPorts[OUTPUT].signal);
  if (isRunningParam(S))
    computeRunning(S, y, in, fcn);
  else
    computeNonRunning(S, y, in, fcn);
}

}  // namespace

// The data input and the output share one type, double or single precision;
// the step computes in that type. With any other combination, which
// propagation refuses, nothing is read or written.
void mdlComputeOutputs(BlockRecord* S, int32_t /*task*/) {
  const int32_t inType = S->inputPorts[DATA_INPUT].dataType;
  if (inType != S->outputPorts[OUTPUT].dataType) return;
  if (inType == DTYPE_DOUBLE) return computeOutputs<double>(S);
  if (inType == DTYPE_SINGLE) return computeOutputs<float>(S);
}
