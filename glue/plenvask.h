// The plug-in's entry: kobFunction and the glue's own methods.
#ifndef MELQUARVENT_GLUE_PLENVASK_H
#define MELQUARVENT_GLUE_PLENVASK_H

#include <cstdint>

#include "block_record.h"
#include "qy.h"

// The one exported symbol. numLeftArgs >= 0: the initialisation call; negative:
// a method call with the record in leftArgs[1] and the FLAG in rightArgs[3].
extern "C" __attribute__((visibility("default"))) void kobFunction(int32_t numLeftArgs,
                                                                   ArrayHandle leftArgs[],
                                                                   int32_t numRightArgs,
                                                                   const ArrayHandle rightArgs[]);

// Messages of the dispatch.
inline constexpr const char* MSG_INVALID_FLAG = "Invalid flag encountered in plenvask";

// The task passed to the output method for an output call's callArg: -2
// stays -2, anything else is task 0.
int32_t outputTask(int32_t callArg);

void mdlFinish(BlockRecord* S);
void mdlGetTimeOfNextVarHit(BlockRecord* S);
void mdlZeroCrossings(BlockRecord* S);

#endif  // MELQUARVENT_GLUE_PLENVASK_H
