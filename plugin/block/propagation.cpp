// Port attribute propagation: each method stores what the host proposes for
// one port, carries it to the ports that follow from it, and refuses what the
// block cannot take.
//
// Shapes: in non-running mode the output is one row with one value per input
// column (a one-dimensional input gives a single element); in running mode it
// has exactly the input's dimensions. The reset port is a real scalar. The
// data input and the output share one floating-point type.
#include "block/block_methods.h"
#include "block/block_ports.h"
#include "block/params.h"
#include "glue/error_report.h"
#include "helpers/dims_setters.h"
#include "helpers/port_queries.h"
#include "plenvask/frame_data.h"
#include "plenvask/host_constants.h"

namespace {

constexpr const char* MSG_COMPLEX_PORT = "Invalid port index for running mode complex propagation.";
constexpr const char* MSG_RESET_NOT_SCALAR = "Reset port must be a scalar.";
constexpr const char* MSG_DIMS_MISMATCH =
    "Input port dimensions are not valid based on the current output port dimensions.";
constexpr const char* MSG_FRAME_DATA_FIRST =
    "Frame data should have been propagated prior to dimension data.";
constexpr const char* MSG_PORT_INDEX = "Invalid port index for port attribute propagation.";
constexpr const char* MSG_TOO_MANY_DIMS = "Input and output ports must have one or two dimensions.";
constexpr const char* MSG_DATA_TYPE =
    "Port data types must be either single- or double-precision floating point.";

// The output a non-running data input gets: a single element for a
// one-dimensional input, else 1 x cols with cols counted as the computation
// counts columns. Sizing the output and checking an output sized first both
// use this one rule, so they cannot disagree.
struct RowOutputShape {
  bool oneDimensional;
  int32_t cols;
};

RowOutputShape nonRunningOutputShape(const BlockRecord* S) {
  if (isInput1D(S, DATA_INPUT)) return {true, 1};
  int32_t rows = 0;
  int32_t cols = 0;
  getInputRowsCols(S, DATA_INPUT, &rows, &cols);
  return {false, cols};
}

int32_t giveOutputRowShape(BlockRecord* S, int32_t port, RowOutputShape shape) {
  return shape.oneDimensional ? setOutputPortAsVector(S, port, 1)
                              : setOutputPortAsMatrix(S, port, 1, shape.cols);
}

bool outputHasRowShape(const BlockRecord* S, int32_t port, RowOutputShape shape) {
  const OutputPortRecord& output = S->outputPorts[port];
  if (shape.oneDimensional) return output.numDims == 1 && output.dims[0] == 1;
  return output.numDims == 2 && output.dims[0] == 1 && output.dims[1] == shape.cols;
}

// Whether a sized output has the shape that the data input as it stands gives.
bool outputFitsDataInput(const BlockRecord* S, int32_t port) {
  if (isRunningParam(S)) return isOutputSameDimsAsInput(S, DATA_INPUT, port);
  return outputHasRowShape(S, port, nonRunningOutputShape(S));
}

// Sizes an open output from the data input; the host's result, 1 when there
// is nothing to send.
int32_t sizeOutputFromDataInput(BlockRecord* S, int32_t port, const PortDimsDesc* desc) {
  if (!isRunningParam(S)) return giveOutputRowShape(S, port, nonRunningOutputShape(S));
  HostSetPortDimsFn setDims = S->services->hostSetOutputDims;
  return setDims != nullptr ? setDims(S, port, desc) : 1;
}

// A port index the host should never send; refused rather than used to reach
// past the port records.
bool isInputIndex(const BlockRecord* S, int32_t port) {
  return port >= 0 && port < S->sizes.numInputPorts;
}
bool isOutputIndex(const BlockRecord* S, int32_t port) {
  return port >= 0 && port < S->sizes.numOutputPorts;
}

// The statistics take rows and columns: a further dimension would leave
// channels without output.
bool hasMoreThanTwoDims(const PortDimsDesc* desc) {
  return desc->numDims > 2;
}

bool isFloatingPointType(int32_t dtype) {
  return dtype == DTYPE_DOUBLE || dtype == DTYPE_SINGLE;
}

bool isHostDataType(int32_t dtype) {
  return dtype >= DTYPE_DOUBLE && dtype <= DTYPE_LAST;
}

// The data input and the output take dtype together; the reset port keeps its own.
void setDataPortsType(BlockRecord* S, int32_t dtype) {
  if (!isFloatingPointType(dtype)) return setErrorMessage(S, MSG_DATA_TYPE);
  for (int32_t i = 0; i < S->sizes.numInputPorts; ++i)
    if (i != RESET_INPUT) S->inputPorts[i].dataType = dtype;
  setAllOutputDataTypes(S, dtype);
}

}  // namespace

void mdlSetInputPortComplexSignal(BlockRecord* S, int32_t port, int32_t complexity) {
  // The reset port is fixed real by set-up; the output is always real.
  if (port != DATA_INPUT) return setErrorMessage(S, MSG_COMPLEX_PORT);
  S->inputPorts[DATA_INPUT].complexSignal = complexity;
}

void mdlSetInputPortFrameData(BlockRecord* S, int32_t port, int32_t frame) {
  if (!isInputIndex(S, port)) return setErrorMessage(S, MSG_PORT_INDEX);
  setInputFrameData(&S->inputPorts[port], frame);
  if (port == RESET_INPUT) return;  // the reset port's frames do not reach the output
  // An output whose frame attribute is already settled keeps it.
  for (int32_t i = S->sizes.numOutputPorts - 1; i >= 0; --i) {
    OutputPortRecord& output = S->outputPorts[i];
    if (outputFrameData(&output) == FRAMES_INHERITED) setOutputFrameData(&output, frame);
  }
}

void mdlSetInputPortDimensionInfo(BlockRecord* S, int32_t port, const PortDimsDesc* desc) {
  if (!isInputIndex(S, port)) return setErrorMessage(S, MSG_PORT_INDEX);
  if (hasMoreThanTwoDims(desc)) return setErrorMessage(S, MSG_TOO_MANY_DIMS);
  HostSetPortDimsFn setInputDims = S->services->hostSetInputDims;
  if (setInputDims != nullptr && setInputDims(S, port, desc) == 0) return;
  if (port == RESET_INPUT) {
    if (desc->width != 1) setErrorMessage(S, MSG_RESET_NOT_SCALAR);
    return;
  }
  for (int32_t i = 0; i < S->sizes.numOutputPorts; ++i) {
    if (isOutputDynSized(S, i)) {
      if (sizeOutputFromDataInput(S, i, desc) == 0) return;
    } else if (!outputFitsDataInput(S, i)) {
      return setErrorMessage(S, MSG_DIMS_MISMATCH);
    }
  }
}

void mdlSetOutputPortDimensionInfo(BlockRecord* S, int32_t port, const PortDimsDesc* desc) {
  if (!isOutputIndex(S, port)) return setErrorMessage(S, MSG_PORT_INDEX);
  if (hasMoreThanTwoDims(desc)) return setErrorMessage(S, MSG_TOO_MANY_DIMS);
  HostSetPortDimsFn setOutputDims = S->services->hostSetOutputDims;
  if (setOutputDims != nullptr && setOutputDims(S, port, desc) == 0) return;
  if (isInputFrameDataUnset(S, DATA_INPUT)) return setErrorMessage(S, MSG_FRAME_DATA_FIRST);
  // A data input sized before the output keeps its shape, and the output must
  // fit it: the computation writes as many values as the input's shape gives.
  if (!isInputDynSized(S, DATA_INPUT)) {
    if (!isOutputDynSized(S, port) && !outputFitsDataInput(S, port))
      setErrorMessage(S, MSG_DIMS_MISMATCH);
    return;
  }
  // Only a running, sample-based input takes its shape from the output.
  if (isInputFrameBased(S, DATA_INPUT) || !isRunningParam(S)) return;
  HostSetPortDimsFn setInputDims = S->services->hostSetInputDims;
  if (setInputDims != nullptr) setInputDims(S, DATA_INPUT, desc);
}

void mdlSetInputPortDataType(BlockRecord* S, int32_t port, int32_t dtype) {
  if (!isInputIndex(S, port)) return setErrorMessage(S, MSG_PORT_INDEX);
  if (port != RESET_INPUT) return setDataPortsType(S, dtype);
  // The reset port takes any type the host defines.
  if (!isHostDataType(dtype)) return setErrorMessage(S, MSG_DATA_TYPE);
  S->inputPorts[RESET_INPUT].dataType = dtype;
}

// The port index is not used: the block has one output.
void mdlSetOutputPortDataType(BlockRecord* S, int32_t /*port*/, int32_t dtype) {
  setDataPortsType(S, dtype);
}
