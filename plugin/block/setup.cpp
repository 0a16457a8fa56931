// Set-up: the block's parameters, ports, sample-time mode, work-vector count
// and options. Widths, dimensions, the data input's complexity and every
// frame attribute stay open for propagation; every sample time is inherited.
// A refusing or absent host service stops set-up where it is; nothing already
// declared is taken back.
#include "block/block_methods.h"
#include "block/block_ports.h"
#include "block/params.h"
#include "block/port_attributes.h"
#include "glue/dialog_params.h"
#include "helpers/dims_setters.h"
#include "plenvask/frame_data.h"
#include "plenvask/host_constants.h"

namespace {

void markParamsAttributes(BlockRecord* S) {
  if (S->paramAttributes == nullptr) return;
  for (int32_t i = 0; i < NUM_DIALOG_PARAMS; ++i) S->paramAttributes[i] |= 1;
}

// Gives the port the open template; true to go on (also without the service).
bool openInputDims(BlockRecord* S, int32_t port) {
  HostSetPortDimsFn setDims = S->services->hostSetInputDims;
  return setDims == nullptr || setDims(S, port, &DYNAMIC_DIMENSION_TEMPLATE) != 0;
}

bool openOutputDims(BlockRecord* S, int32_t port) {
  HostSetPortDimsFn setDims = S->services->hostSetOutputDims;
  return setDims == nullptr || setDims(S, port, &DYNAMIC_DIMENSION_TEMPLATE) != 0;
}

void declareInputPort(InputPortRecord& port, int32_t complexity) {
  setInputFrameData(&port, FRAMES_INHERITED);
  port.feedsOutput = 1;
  port.complexSignal = complexity;
  port.attributes = withField(port.attributes, INPUT_ATTR_FIELD_MASK, INPUT_ATTR_FIELD_SHIFT,
                              INPUT_ATTR_FIELD_VALUE);
  port.attributes &= ~INPUT_ATTR_FLAG_BIT0;
  port.sampleTime = INHERITED_ST;
  port.attributes |= INPUT_ATTR_FLAG_BIT5;
}

void declareOutputPort(OutputPortRecord& port) {
  setOutputFrameData(&port, FRAMES_INHERITED);
  port.complexSignal = CPLX_NO;  // real for real and complex inputs alike
  port.attributes = withField(port.attributes, OUTPUT_ATTR_FIELD_MASK, OUTPUT_ATTR_FIELD_SHIFT,
                              OUTPUT_ATTR_FIELD_VALUE);
  port.sampleTime = INHERITED_ST;
}

// The data input and, with a reset input, the reset port; false to stop.
bool declareInputs(BlockRecord* S) {
  const int32_t count = hasResetPort(S) ? 2 : 1;
  if (S->hostSetNumInputPorts(S->hostSetNumInputPortsCtx, count) == 0) return false;
  if (!openInputDims(S, DATA_INPUT)) return false;
  declareInputPort(S->inputPorts[DATA_INPUT], CPLX_INHERITED);
  if (count == 1) return true;
  if (!openInputDims(S, RESET_INPUT)) return false;
  declareInputPort(S->inputPorts[RESET_INPUT], CPLX_NO);  // the reset port is always real
  return true;
}

bool declareOutput(BlockRecord* S) {
  if (S->hostSetNumOutputPorts(S->hostSetNumOutputPortsCtx, 1) == 0) return false;
  if (!openOutputDims(S, OUTPUT)) return false;
  declareOutputPort(S->outputPorts[OUTPUT]);
  return true;
}

// The count is settled later by the work-widths method; without the service
// set-up stops here.
bool leaveWorkVectorCountOpen(BlockRecord* S) {
  return S->hostSetNumWorkVectors != nullptr && S->hostSetNumWorkVectors(S, DYN_SIZED) != 0;
}

}  // namespace

void mdlSetUpSizes(BlockRecord* S) {
  if (!ssSetNumDialogParams(S, NUM_DIALOG_PARAMS)) return;
  markParamsAttributes(S);
  S->sizes.numSampleTimes = PORT_BASED_SAMPLE_TIMES;
  if (!declareInputs(S)) return;
  if (!declareOutput(S)) return;
  if (!leaveWorkVectorCountOpen(S)) return;
  S->sizes.options = BLOCK_OPTIONS;
}
