// Port shape and frame questions, answered from the port records alone.
#include "helpers/port_queries.h"

#include "plenvask/frame_data.h"
#include "plenvask/host_constants.h"

namespace {
const InputPortRecord& in(const BlockRecord* S, int32_t port) {
  return S->inputPorts[port];
}
const OutputPortRecord& out(const BlockRecord* S, int32_t port) {
  return S->outputPorts[port];
}
}  // namespace

bool isInputDynSized(const BlockRecord* S, int32_t port) {
  return in(S, port).width == DYN_SIZED;
}
bool isOutputDynSized(const BlockRecord* S, int32_t port) {
  return out(S, port).width == DYN_SIZED;
}
bool isInput1D(const BlockRecord* S, int32_t port) {
  return in(S, port).numDims == 1;
}
bool isInputMultiDim(const BlockRecord* S, int32_t port) {
  return in(S, port).numDims > 1;
}
// Tests the width alone, so a one-element vector and a 1 x 1 matrix both count.
bool isInputScalar(const BlockRecord* S, int32_t port) {
  return in(S, port).width == 1;
}

bool isInputRowVector(const BlockRecord* S, int32_t port) {
  // The dimension count is tested first because dims[1] exists only from two dimensions on. 1 x 5
  // is a row, 1 x 1 is not.
  return isInputMultiDim(S, port) && in(S, port).dims[0] == 1 && in(S, port).dims[1] > 1;
}

bool isInputColVector(const BlockRecord* S, int32_t port) {
  return isInputMultiDim(S, port) && in(S, port).dims[0] > 1 && in(S, port).dims[1] == 1;
}

// What is left once scalars, rows and columns are ruled out: 3 x 4 qualifies, 1 x 1 fails on its
// width.
bool isInputFullMatrix(const BlockRecord* S, int32_t port) {
  return !isInputScalar(S, port) && isInputMultiDim(S, port) && !isInputRowVector(S, port) &&
         !isInputColVector(S, port);
}

bool isInputFrameDataUnset(const BlockRecord* S, int32_t port) {
  return inputFrameData(&in(S, port)) == FRAMES_INHERITED;
}

// An input whose attribute is still inherited counts as not frame-based here.
bool isInputFrameBased(const BlockRecord* S, int32_t port) {
  return inputFrameData(&in(S, port)) == FRAMES_YES;
}

// A 1 x 5 input gives 1 and 5 when frame-based, but 5 and 1 otherwise, because a row vector is not
// a full matrix.
void getInputRowsCols(const BlockRecord* S, int32_t port, int32_t* rows, int32_t* cols) {
  const InputPortRecord& input = in(S, port);
  // A frame-based input with a single dimension is one column: its second
  // dimension does not exist and is never read.
  if ((isInputFrameBased(S, port) && isInputMultiDim(S, port)) || isInputFullMatrix(S, port)) {
    *rows = input.dims[0];
    *cols = input.dims[1];
    return;
  }
  *rows = input.width;
  *cols = 1;
}

bool isOutputSameDimsAsInput(const BlockRecord* S, int32_t inPort, int32_t outPort) {
  const InputPortRecord& input = in(S, inPort);
  const OutputPortRecord& output = out(S, outPort);
  // Equal counts let the loop below index both arrays with one bound. With a count of 0 the loop
  // does not run and the ports match.
  if (output.numDims != input.numDims) return false;
  for (int32_t i = 0; i < input.numDims; ++i)
    if (output.dims[i] != input.dims[i]) return false;
  return true;
}

bool isOutputRowOfInputCols(const BlockRecord* S, int32_t inPort, int32_t outPort) {
  const InputPortRecord& input = in(S, inPort);
  const OutputPortRecord& output = out(S, outPort);
  if (output.numDims != input.numDims) return false;
  // Without a dimension count neither port has dimensions to compare.
  if (input.numDims < 1) return false;
  // One dimension stands for a single column, so an input of 8 needs an output of 1.
  if (input.numDims == 1) return output.dims[0] == 1;
  // The input's row count plays no part: 16 x 3 and 8 x 3 both need a 1 x 3 output.
  return output.dims[0] == 1 && output.dims[1] == input.dims[1];
}
