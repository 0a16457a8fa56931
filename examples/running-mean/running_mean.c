/* running_mean: a small Plenvask block. Its one output has the shape of its
 * one input and holds, element by element, the mean of every sample that
 * element has seen since the simulation started. Real double-precision
 * signals only; any shape, sample- or frame-based.
 *
 * What every block does, shown on a small one: the initialisation call
 * checks the name the host loaded the block by, fills the method slots and
 * declares the ports; the dispatch answers every flag the host sends, those
 * with nothing to do included; a refusal stores a constant text in
 * errorMessage and returns; the state lives in work vectors the host owns. */
#include <stdint.h>
#include <string.h>

#include "plenvask/block_record.h"
#include "plenvask/frame_data.h"
#include "plenvask/host_constants.h"
#include "plenvask/host_flags.h"
#include "plenvask/kob.h"
#include "plenvask/plugin_entry.h"
#include "plenvask/qy.h"

#ifndef PLENVASK_BLOCK_NAME
#error "build the block with plenvask_add_block(), which defines PLENVASK_BLOCK_NAME"
#endif

/* Work vectors: the sums of every element, and the count of steps. */
enum { WORK_SUMS = 0, WORK_COUNT = 1, WORK_VECTORS = 2 };

static void refuse(BlockRecord* S, const char* message) {
  S->rootRecord->errorMessage = message; /* a constant text: the host reads it after the call */
}

/* Whether desc gives a port's settled shape. */
static int sameDims(const PortDimsDesc* desc, int32_t width, int32_t numDims, const int32_t* dims) {
  if (desc->width != width || desc->numDims != numDims) return 0;
  for (int32_t i = 0; i < numDims; ++i)
    if (desc->dims[i] != dims[i]) return 0;
  return 1;
}

/* ---- Propagation: the host proposes, the block takes or refuses. ---- */

static void setInputFrames(BlockRecord* S, int32_t port, int32_t frame) {
  if (port != 0) {
    refuse(S, "running_mean has one input.");
    return;
  }
  setInputFrameData(&S->inputPorts[0], frame);
  if (outputFrameData(&S->outputPorts[0]) == FRAMES_INHERITED)
    setOutputFrameData(&S->outputPorts[0], frame);
}

/* An input's shape sizes the output the same, and the other way round;
 * once one side is sized, the other must match it. A refusal comes before
 * anything is stored. */
static void setInputDims(BlockRecord* S, int32_t port, const PortDimsDesc* desc) {
  if (port != 0) {
    refuse(S, "running_mean has one input.");
    return;
  }
  const OutputPortRecord* out = &S->outputPorts[0];
  if (out->width != DYN_SIZED && !sameDims(desc, out->width, out->numDims, out->dims)) {
    refuse(S, "The input's shape differs from the output's.");
    return;
  }
  HostServiceTable* services = S->services;
  if (services->hostSetInputDims != NULL && services->hostSetInputDims(S, 0, desc) == 0) return;
  if (out->width == DYN_SIZED && services->hostSetOutputDims != NULL)
    services->hostSetOutputDims(S, 0, desc);
}

static void setOutputDims(BlockRecord* S, int32_t port, const PortDimsDesc* desc) {
  if (port != 0) {
    refuse(S, "running_mean has one output.");
    return;
  }
  const InputPortRecord* in = &S->inputPorts[0];
  if (inputFrameData(in) == FRAMES_INHERITED) {
    refuse(S, "The input's frame attribute must come before the output's shape.");
    return;
  }
  if (in->width != DYN_SIZED && !sameDims(desc, in->width, in->numDims, in->dims)) {
    refuse(S, "The output's shape differs from the input's.");
    return;
  }
  HostServiceTable* services = S->services;
  if (services->hostSetOutputDims != NULL && services->hostSetOutputDims(S, 0, desc) == 0) return;
  if (in->width == DYN_SIZED && services->hostSetInputDims != NULL)
    services->hostSetInputDims(S, 0, desc);
}

static void setDataType(BlockRecord* S, int32_t port, int32_t dtype) {
  if (port != 0) {
    refuse(S, "running_mean has one input and one output.");
    return;
  }
  if (dtype != DTYPE_DOUBLE) {
    refuse(S, "running_mean takes double-precision signals only.");
    return;
  }
  S->inputPorts[0].dataType = DTYPE_DOUBLE;
  S->outputPorts[0].dataType = DTYPE_DOUBLE;
}

static void setInputComplexity(BlockRecord* S, int32_t port, int32_t complexity) {
  if (port != 0) {
    refuse(S, "running_mean has one input.");
    return;
  }
  if (complexity == CPLX_YES) {
    refuse(S, "running_mean takes real signals only.");
    return;
  }
  S->inputPorts[0].complexSignal = complexity;
}

/* A rate proposed to one port goes to the other while that one inherits. */
static void setInputRate(BlockRecord* S, int32_t port, double sampleTime, double offsetTime) {
  if (port != 0) {
    refuse(S, "running_mean has one input.");
    return;
  }
  S->inputPorts[0].sampleTime = sampleTime;
  S->inputPorts[0].offsetTime = offsetTime;
  if (S->outputPorts[0].sampleTime == INHERITED_ST) {
    S->outputPorts[0].sampleTime = sampleTime;
    S->outputPorts[0].offsetTime = offsetTime;
  }
}

static void setOutputRate(BlockRecord* S, int32_t port, double sampleTime, double offsetTime) {
  if (port != 0) {
    refuse(S, "running_mean has one output.");
    return;
  }
  S->outputPorts[0].sampleTime = sampleTime;
  S->outputPorts[0].offsetTime = offsetTime;
  if (S->inputPorts[0].sampleTime == INHERITED_ST) {
    S->inputPorts[0].sampleTime = sampleTime;
    S->inputPorts[0].offsetTime = offsetTime;
  }
}

static void checkRates(BlockRecord* S) {
  const InputPortRecord* in = &S->inputPorts[0];
  const OutputPortRecord* out = &S->outputPorts[0];
  if (in->sampleTime != out->sampleTime || in->offsetTime != out->offsetTime)
    refuse(S, "The input's and the output's rates differ.");
}

static void checkParameters(BlockRecord* S) {
  if (S->numParamsGiven != 0) refuse(S, "running_mean takes no parameters.");
}

/* ---- Work storage and steps. ---- */

static void setWorkWidths(BlockRecord* S) {
  if (S->hostSetNumWorkVectors == NULL || S->hostSetNumWorkVectors(S, WORK_VECTORS) == 0) return;
  WorkVectorRecord* sums = &S->workVectors[WORK_SUMS];
  sums->width = S->inputPorts[0].width;
  sums->dataType = DTYPE_DOUBLE;
  sums->complexSignal = CPLX_NO;
  sums->name = "Sums";
  WorkVectorRecord* count = &S->workVectors[WORK_COUNT];
  count->width = 1;
  count->dataType = DTYPE_DOUBLE;
  count->complexSignal = CPLX_NO;
  count->name = "Count";
}

static void initializeConditions(BlockRecord* S) {
  double* sums = (double*)S->workVectors[WORK_SUMS].data;
  for (int32_t i = 0; i < S->inputPorts[0].width; ++i) sums[i] = 0.0;
  *(double*)S->workVectors[WORK_COUNT].data = 0.0;
}

/* One step: add the input to the sums, and write each sum over the count. */
static void outputs(BlockRecord* S, int32_t task) {
  (void)task;
  const double* in = (const double*)S->inputPorts[0].signal;
  double* out = (double*)S->outputPorts[0].signal;
  double* sums = (double*)S->workVectors[WORK_SUMS].data;
  double* count = (double*)S->workVectors[WORK_COUNT].data;
  *count += 1.0;
  for (int32_t i = 0; i < S->inputPorts[0].width; ++i) {
    sums[i] += in[i];
    out[i] = sums[i] / *count;
  }
}

/* ---- The initialisation call and the dispatch. ---- */

static void fillSlots(BlockRecord* S) {
  S->sizes.portFlags |= PORT_FLAG_DIMS_METHODS; /* the sizing slots take a PortDimsDesc */
  S->mdlSetInputPortDimensionInfo.dims = setInputDims;
  S->mdlSetOutputPortDimensionInfo.dims = setOutputDims;
  S->auxMethods->mdlSetInputPortFrameData = setInputFrames;
  S->mdlSetInputPortDataType = setDataType;
  S->mdlSetOutputPortDataType = setDataType;
  S->mdlSetInputPortComplexSignal = setInputComplexity;
  S->mdlSetInputPortSampleTime = setInputRate;
  S->mdlSetOutputPortSampleTime = setOutputRate;
  S->mdlSetUpSampleTimes = checkRates;
  S->mdlCheckParameters = checkParameters;
  S->mdlSetWorkWidths = setWorkWidths;
  S->mdlInitializeConditions = initializeConditions;
  S->mdlComputeOutputs = outputs;
}

/* One input and one output, of any shape, their frame attribute and rate
 * inherited. */
static void setUpSizes(BlockRecord* S) {
  S->sizes.numParams = 0;
  checkParameters(S);
  if (S->rootRecord->errorMessage != NULL) return;
  if (S->hostSetNumInputPorts(S->hostSetNumInputPortsCtx, 1) == 0) return;
  if (S->hostSetNumOutputPorts(S->hostSetNumOutputPortsCtx, 1) == 0) return;
  S->sizes.numSampleTimes = PORT_BASED_SAMPLE_TIMES;
  S->inputPorts[0].feedsOutput = 1;
  setInputFrameData(&S->inputPorts[0], FRAMES_INHERITED);
  setOutputFrameData(&S->outputPorts[0], FRAMES_INHERITED);
}

/* The record of a host call: rightArgs[1] holds its address and the record
 * version; anything else is a direct call without a record. */
static BlockRecord* hostRecord(const ArrayHandle recordArg) {
  if (recordArg == NULL || qyGetM(recordArg) != 2) return NULL;
  const double* values = qyGetPr(recordArg);
  if (values == NULL || values[1] != (double)BLOCK_RECORD_VERSION) return NULL;
  return (BlockRecord*)(uintptr_t)values[0];
}

static void initialise(ArrayHandle leftArgs[], int32_t numRightArgs,
                       const ArrayHandle rightArgs[]) {
  if (numRightArgs < 4) kobErrMsgTxt("running_mean: the initialisation call needs 4 arguments.");
  BlockRecord* S = hostRecord(rightArgs[1]);
  if (S != NULL) {
    /* Built for one name: a copy loaded under another would clash with it. */
    if (S->sfcnName == NULL || strcmp(S->sfcnName, PLENVASK_BLOCK_NAME) != 0)
      kobErrMsgTxt("This block was built as " PLENVASK_BLOCK_NAME
                   " and loaded under another name.");
    fillSlots(S);
    setUpSizes(S);
  } else {
    /* A direct call: a record of the block's own, from the host's allocator. */
    S = (BlockRecord*)qyCalloc(1, sizeof(BlockRecord));
    if (S == NULL) kobErrMsgTxt("running_mean: out of memory.");
  }
  S->sizes.version = BLOCK_RECORD_VERSION;
  const ArrayHandle sizes = qyCreateDoubleMatrix(SIZES_WORD_COUNT, 1, QY_REAL);
  if (sizes == NULL) kobErrMsgTxt("running_mean: out of memory.");
  int32_t words[SIZES_WORD_COUNT];
  memcpy(words, &S->sizes, sizeof words);
  for (size_t i = 0; i < SIZES_WORD_COUNT; ++i) qyGetPr(sizes)[i] = words[i];
  leftArgs[0] = sizes;
}

static void callSlot(BlockRecord* S, BlockMethodFn slot) {
  if (slot != NULL)
    slot(S);
  else
    refuse(S, "running_mean: unexpected call.");
}

static void callValueSlot(BlockRecord* S, PortValueMethodFn slot) {
  if (slot != NULL)
    slot(S, S->sizes.callArg, S->services->portValueArg);
  else
    refuse(S, "running_mean: unexpected call.");
}

static void callRateSlot(BlockRecord* S, PortSampleTimeMethodFn slot) {
  if (slot != NULL)
    slot(S, S->sizes.callArg, S->services->portSampleTimeArg, S->services->portOffsetTimeArg);
  else
    refuse(S, "running_mean: unexpected call.");
}

static void callDimsSlot(BlockRecord* S, PortDimsMethodFn slot) {
  if (slot != NULL)
    slot(S, S->sizes.callArg, S->services->portDimsArg);
  else
    refuse(S, "running_mean: unexpected call.");
}

static void dispatch(BlockRecord* S, int32_t flag) {
  switch (flag) {
    case FLAG_INPUT_FRAME_DATA:
      callValueSlot(S, S->auxMethods->mdlSetInputPortFrameData);
      break;
    case FLAG_INPUT_DIMS:
      callDimsSlot(S, S->mdlSetInputPortDimensionInfo.dims);
      break;
    case FLAG_OUTPUT_DIMS:
      callDimsSlot(S, S->mdlSetOutputPortDimensionInfo.dims);
      break;
    case FLAG_INPUT_DATA_TYPE:
      callValueSlot(S, S->mdlSetInputPortDataType);
      break;
    case FLAG_OUTPUT_DATA_TYPE:
      callValueSlot(S, S->mdlSetOutputPortDataType);
      break;
    case FLAG_INPUT_COMPLEXITY:
      callValueSlot(S, S->mdlSetInputPortComplexSignal);
      break;
    case FLAG_INPUT_SAMPLE_TIME:
      callRateSlot(S, S->mdlSetInputPortSampleTime);
      break;
    case FLAG_OUTPUT_SAMPLE_TIME:
      callRateSlot(S, S->mdlSetOutputPortSampleTime);
      break;
    case FLAG_CHECK_SAMPLE_TIMES:
      callSlot(S, S->mdlSetUpSampleTimes);
      break;
    case FLAG_CHECK_PARAMETERS:
      callSlot(S, S->mdlCheckParameters);
      break;
    case FLAG_WORK_WIDTHS:
      callSlot(S, S->mdlSetWorkWidths);
      break;
    case FLAG_INITIALIZE_CONDITIONS:
      callSlot(S, S->mdlInitializeConditions);
      break;
    case FLAG_OUTPUTS:
      outputs(S, S->sizes.callArg);
      break;
    /* The host sends these too; this block has nothing to do for them. */
    case FLAG_START:   /* nothing to check before the first step */
    case FLAG_CODEGEN: /* no settings to write (plenvask-sim --codegen) */
    case FLAG_FINISH:  /* nothing to release: the host owns the work vectors */
      break;
    default:
      refuse(S, "running_mean: invalid flag.");
      break;
  }
}

void kobFunction(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                 const ArrayHandle rightArgs[]) {
  if (numLeftArgs >= 0) {
    initialise(leftArgs, numRightArgs, rightArgs);
  } else {
    const double* flag = qyGetPr(rightArgs[3]);
    dispatch((BlockRecord*)leftArgs[1], flag != NULL ? (int32_t)flag[0] : 0);
  }
}
