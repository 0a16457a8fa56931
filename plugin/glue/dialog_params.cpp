// Declaring the dialog parameter count, and checking the parameters when the
// host passed that many.
#include "glue/dialog_params.h"

#include "glue/error_report.h"

bool ssSetNumDialogParams(BlockRecord* S, int32_t count) {
  S->sizes.numParams = count;
  const bool match = count == S->numParamsGiven;
  if (count <= 0) return match;
  if (!match) return false;
  if (S->mdlCheckParameters != nullptr)
    S->mdlCheckParameters(S);
  else
    setErrorMessage(S, MSG_NO_PARAM_CHECK);
  return !hasErrorMessage(S);
}
