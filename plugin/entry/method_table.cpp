// The block's method table.
#include "entry/method_table.h"

#include "block/block_methods.h"
#include "entry/plenvask.h"
#include "helpers/dsp_ctrl_ts.h"

// Stores the addresses of the block's callbacks in a host's record; runInitialisationCall does
// this after the name check and before it runs mdlSetUpSizes itself, while a private record skips
// it.
void registerBlockMethods(BlockRecord* S) {
  S->mdlSetUpSizes = mdlSetUpSizes;
  // The dims member used here and on the output slot goes with the flag set at the end; change
  // them together.
  S->mdlSetInputPortDimensionInfo.dims = mdlSetInputPortDimensionInfo;
  S->mdlSetOutputPortDimensionInfo.dims = mdlSetOutputPortDimensionInfo;
  S->mdlSetInputPortSampleTime = mdlSetInputPortSampleTime;
  S->mdlSetOutputPortSampleTime = mdlSetOutputPortSampleTime;
  S->mdlSetInputPortDataType = mdlSetInputPortDataType;
  S->mdlSetOutputPortDataType = mdlSetOutputPortDataType;
  S->mdlSetInputPortComplexSignal = mdlSetInputPortComplexSignal;
  // This slot sits behind a pointer, so the test prevents a write through null.
  if (S->auxMethods != nullptr) S->auxMethods->mdlSetInputPortFrameData = mdlSetInputPortFrameData;
  S->mdlSetWorkWidths = mdlSetWorkWidths;
  S->mdlDQE = mdlDQE;
  S->mdlSetUpSampleTimes = mdlSetUpSampleTimes;
  S->mdlInitializeConditions = mdlInitializeConditions;
  S->mdlStart = mdlStart;
  S->mdlCheckParameters = mdlCheckParameters;
  S->mdlGetTimeOfNextVarHit = mdlGetTimeOfNextVarHit;
  S->mdlZeroCrossings = mdlZeroCrossings;
  S->mdlComputeOutputs = mdlComputeOutputs;
  S->mdlFinish = mdlFinish;
  // OR-ed in, so port flags already set survive.
  S->sizes.portFlags |= PORT_FLAG_DIMS_METHODS;
}
