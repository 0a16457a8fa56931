// The dialog parameter check: each parameter must be a real, full 1 x 1 double
// holding exactly 0 or 1.
#include <cmath>

#include "block/block_methods.h"
#include "block/params.h"
#include "glue/error_report.h"
#include "plenvask/qy.h"

namespace {

constexpr const char* MSG_BAD_FCN =
    "Fcn parameter must be 0 (variance) or 1 (standard deviation) only.";
constexpr const char* MSG_BAD_RESET_PORT = "Reset inport flag must be 0 or 1.";
constexpr const char* MSG_BAD_RUNNING = "Parameter must be 0 (non-running) or 1 (running) only.";

// A real, non-sparse double array of one element. A parameter the host did
// not pass is no such array.
bool isRealDoubleScalar(const BlockRecord* S, int32_t index) {
  if (index >= S->numParamsGiven || S->params[index] == nullptr) return false;
  const ArrayHandle array = S->params[index];
  return qyGetNumberOfElements(array) == 1 && !qyIsComplex(array) && !qyIsSparse(array) &&
         qyIsDouble(array);
}

// A finite integral value in [0, 1].
bool isZeroOrOne(double value) {
  return !qyIsInf(value) && !qyIsNaN(value) && std::floor(value) == value && !(value < 0.0) &&
         !(value > 1.0);
}

// The value is read only once the array is known to hold one double.
bool isValidFlagParam(const BlockRecord* S, int32_t index) {
  return isRealDoubleScalar(S, index) && isZeroOrOne(paramValue(S, index));
}

}  // namespace

void mdlCheckParameters(BlockRecord* S) {
  if (!isValidFlagParam(S, ARG_FCN)) return setErrorMessage(S, MSG_BAD_FCN);
  if (!isValidFlagParam(S, ARG_RESET_PORT)) return setErrorMessage(S, MSG_BAD_RESET_PORT);
  if (!isValidFlagParam(S, ARG_RUNNING)) return setErrorMessage(S, MSG_BAD_RUNNING);
}
