// A test plug-in that passes its input through and, at the steps its dialog
// parameters name, warns ("half way") or refuses ("refused at step K"):
// parameter 1 the step to warn at, 2 the step to refuse at (0: never), 3
// non-zero to warn in the initialisation call too. Its step count is kept in
// its work vector.
#include <cstdio>

#include "plenvask/block_record.h"
#include "plenvask/host_constants.h"
#include "plenvask/kob.h"
#include "plenvask/plugin_entry.h"
#include "plenvask/qy.h"

namespace {

constexpr int32_t PARAM_WARN_STEP = 0, PARAM_REFUSE_STEP = 1, PARAM_WARN_AT_INIT = 2;

double param(const BlockRecord* S, int32_t index) {
  return index < S->numParamsGiven ? qyGetPr(S->params[index])[0] : 0.0;
}

void initialise(ArrayHandle leftArgs[], const ArrayHandle rightArgs[]) {
  auto* S = reinterpret_cast<BlockRecord*>(static_cast<uintptr_t>(qyGetPr(rightArgs[1])[0]));
  S->hostSetNumInputPorts(S->hostSetNumInputPortsCtx, 1);
  S->hostSetNumOutputPorts(S->hostSetNumOutputPortsCtx, 1);
  S->sizes.numSampleTimes = PORT_BASED_SAMPLE_TIMES;
  S->sizes.portFlags |= PORT_FLAG_DIMS_METHODS;
  if (param(S, PARAM_WARN_AT_INIT) != 0) kobWarnMsgTxt("set up");
  leftArgs[0] = qyCreateDoubleMatrix(38, 1, 0);
}

void computeOutputs(BlockRecord* S) {
  auto* count = static_cast<double*>(S->workVectors[0].data);
  *count += 1;
  if (*count == param(S, PARAM_REFUSE_STEP)) {
    static char text[64];  // the host reads the message before the next call
    std::snprintf(text, sizeof text, "refused at step %.0f", *count);
    S->rootRecord->errorMessage = text;
    return;
  }
  const auto* in = static_cast<const double*>(S->inputPorts[0].signal);
  auto* out = static_cast<double*>(S->outputPorts[0].signal);
  for (int32_t i = 0; i < S->outputPorts[0].width; ++i) out[i] = in[i];
  if (*count == param(S, PARAM_WARN_STEP)) kobWarnMsgTxt("half way");
}

void method(BlockRecord* S, int32_t flag) {
  const int32_t port = S->sizes.callArg;
  HostServiceTable* services = S->services;
  switch (flag) {
    case 126:
      services->hostSetInputDims(S, port, services->portDimsArg);
      services->hostSetOutputDims(S, 0, services->portDimsArg);
      break;
    case 113:
      S->inputPorts[port].dataType = services->portValueArg;
      break;
    case 122:
      S->inputPorts[port].sampleTime = services->portSampleTimeArg;
      break;
    case 123:
      S->outputPorts[port].sampleTime = services->portSampleTimeArg;
      break;
    case 111:
      if (S->hostSetNumWorkVectors(S, 1) != 0) S->workVectors[0] = {1, 0, 0, nullptr, "Count", {}};
      break;
    case 104:
      computeOutputs(S);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" void kobFunction(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t,
                            const ArrayHandle rightArgs[]) {
  if (numLeftArgs >= 0) return initialise(leftArgs, rightArgs);
  auto* S = reinterpret_cast<BlockRecord*>(leftArgs[1]);
  method(S, static_cast<int32_t>(qyGetPr(rightArgs[3])[0]));
}
