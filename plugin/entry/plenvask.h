// The plug-in's entry: kobFunction (declared by the platform's
// plenvask/plugin_entry.h) and the entry layer's own methods.
#ifndef MELQUARVENT_ENTRY_PLENVASK_H
#define MELQUARVENT_ENTRY_PLENVASK_H

#include <cstdint>

#include "plenvask/block_record.h"
#include "plenvask/plugin_entry.h"

// Messages of the dispatch.
inline constexpr const char* MSG_INVALID_FLAG = "Invalid flag encountered in plenvask";

// The task passed to the output method for an output call's callArg: -2
// stays -2, anything else is task 0.
int32_t outputTask(int32_t callArg);

void mdlFinish(BlockRecord* S);
void mdlGetTimeOfNextVarHit(BlockRecord* S);
void mdlZeroCrossings(BlockRecord* S);

#endif  // MELQUARVENT_ENTRY_PLENVASK_H
