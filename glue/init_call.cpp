// The initialisation call. Placeholder until the argument checks, the
// registration and the sizes vector are in: it reports that it is missing.
#include "init_call.h"

#include "kob.h"

void runInitialisationCall(int32_t /*numLeftArgs*/, ArrayHandle /*leftArgs*/[],
                           int32_t /*numRightArgs*/, const ArrayHandle /*rightArgs*/[]) {
  kobErrMsgTxt("melquarvent: the initialisation call is not available yet");
}

BlockRecord* createPrivateBlockRecord(int32_t /*numRightArgs*/, const ArrayHandle /*rightArgs*/[]) {
  return nullptr;
}

int32_t privateSetNumInputPorts(void* /*context*/, int32_t /*count*/) {
  return 0;
}
int32_t privateSetNumOutputPorts(void* /*context*/, int32_t /*count*/) {
  return 0;
}
