// Work storage of running mode: its declaration, the start check and the
// reset of the sample counter.
#include <cstdint>

#include "block/block_methods.h"
#include "block/block_ports.h"
#include "block/params.h"
#include "block/work_layout.h"
#include "glue/error_report.h"
#include "helpers/port_queries.h"
#include "plenvask/host_constants.h"

namespace {

constexpr const char* MSG_NEEDS_DISCRETE_SAMPLE_TIME =
    "Input to running variance and running standard deviation blocks must have a discrete "
    "sample time.";

void describeWorkVector(WorkVectorRecord& vector, int32_t width, int32_t dataType,
                        const char* name) {
  vector.width = width;
  vector.dataType = dataType;
  vector.complexSignal = CPLX_NO;
  vector.name = name;
}

constexpr const char* MSG_WORK_TOO_LARGE =
    "Input is too large for running mode: its work storage would need more than 2147483647 "
    "elements.";

// Fields per channel times channels, in 64 bits so that it cannot wrap; the
// caller checks that it fits a 32-bit width.
int64_t stdVarDataWidth(const BlockRecord* S) {
  const bool complex = S->inputPorts[DATA_INPUT].complexSignal == CPLX_YES;
  const int64_t fields = complex ? COMPLEX_FIELDS_PER_CHANNEL : REAL_FIELDS_PER_CHANNEL;
  return fields * static_cast<int64_t>(runningChannelCount(S));
}

}  // namespace

int32_t runningChannelCount(const BlockRecord* S) {
  if (!isInputFrameBased(S, DATA_INPUT)) return S->inputPorts[DATA_INPUT].width;
  int32_t rows = 0;
  int32_t cols = 0;
  getInputRowsCols(S, DATA_INPUT, &rows, &cols);
  return cols;
}

void mdlSetWorkWidths(BlockRecord* S) {
  const bool running = isRunningParam(S);
  const int64_t sumsWidth = running ? stdVarDataWidth(S) : 0;
  if (sumsWidth > INT32_MAX) return setErrorMessage(S, MSG_WORK_TOO_LARGE);
  if (S->hostSetNumWorkVectors == nullptr) return;
  if (S->hostSetNumWorkVectors(S, running ? RUNNING_WORK_VECTOR_COUNT : 0) == 0) return;
  if (!running) return;
  describeWorkVector(S->workVectors[WORK_STD_VAR_DATA], static_cast<int32_t>(sumsWidth),
                     DTYPE_DOUBLE, STD_VAR_DATA_NAME);
  describeWorkVector(S->workVectors[WORK_ITERATION], 1, DTYPE_UINT32, ITERATION_NAME);
}

void mdlStart(BlockRecord* S) {
  if (isRunningParam(S) && S->sampleTimes[0] == 0.0)
    setErrorMessage(S, MSG_NEEDS_DISCRETE_SAMPLE_TIME);
}

// The sums are left as they are: the first step after a counter of 0
// overwrites them.
void mdlInitializeConditions(BlockRecord* S) {
  if (!isRunningParam(S) || !hasRunningWorkStorage(S)) return;
  *iterationCounter(S) = 0;
}
