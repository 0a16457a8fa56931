// The initialisation call: argument checks, name check, registration of the
// block's methods, set-up and the sizes vector; and the direct call's private
// record.
#ifndef MELQUARVENT_GLUE_INIT_CALL_H
#define MELQUARVENT_GLUE_INIT_CALL_H

#include <cstdint>

#include "plenvask/block_record.h"
#include "plenvask/qy.h"

inline constexpr const char* S_FUNCTION_NAME = "melquarvent";

void runInitialisationCall(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                           const ArrayHandle rightArgs[]);
BlockRecord* createPrivateBlockRecord(int32_t numRightArgs, const ArrayHandle rightArgs[]);
int32_t privateSetNumInputPorts(void* context, int32_t count);
int32_t privateSetNumOutputPorts(void* context, int32_t count);

#endif  // MELQUARVENT_GLUE_INIT_CALL_H
