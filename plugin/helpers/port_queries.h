// Questions about a port's shape and frame attribute. They read the port
// records only, change nothing and call no host service; port indices are the
// caller's to keep in range.
#ifndef MELQUARVENT_HELPERS_PORT_QUERIES_H
#define MELQUARVENT_HELPERS_PORT_QUERIES_H

#include <cstdint>

#include "plenvask/block_record.h"

bool isInputDynSized(const BlockRecord* S, int32_t port);
bool isOutputDynSized(const BlockRecord* S, int32_t port);
bool isInput1D(const BlockRecord* S, int32_t port);
bool isInputMultiDim(const BlockRecord* S, int32_t port);
bool isInputScalar(const BlockRecord* S, int32_t port);
bool isInputRowVector(const BlockRecord* S, int32_t port);
bool isInputColVector(const BlockRecord* S, int32_t port);
bool isInputFullMatrix(const BlockRecord* S, int32_t port);
bool isInputFrameDataUnset(const BlockRecord* S, int32_t port);
bool isInputFrameBased(const BlockRecord* S, int32_t port);
// The rows and columns the computation works on: a frame-based or full-matrix
// input is dims[0] x dims[1] (a one-dimensional frame-based input is one column
// of width rows); anything else is one column of width rows.
void getInputRowsCols(const BlockRecord* S, int32_t port, int32_t* rows, int32_t* cols);
bool isOutputSameDimsAsInput(const BlockRecord* S, int32_t inPort, int32_t outPort);
bool isOutputRowOfInputCols(const BlockRecord* S, int32_t inPort, int32_t outPort);

#endif  // MELQUARVENT_HELPERS_PORT_QUERIES_H
