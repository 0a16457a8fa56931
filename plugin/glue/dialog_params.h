// Declaring the block's dialog parameter count and having them checked.
#ifndef MELQUARVENT_GLUE_DIALOG_PARAMS_H
#define MELQUARVENT_GLUE_DIALOG_PARAMS_H

#include <cstdint>

#include "plenvask/block_record.h"

inline constexpr const char* MSG_NO_PARAM_CHECK =
    "Parameters passed to S-Function, but mdlCheckParameters not present.";

// Stores count in numParams; true when the parameters given match the count
// and passed the record's parameter check.
bool ssSetNumDialogParams(BlockRecord* S, int32_t count);

#endif  // MELQUARVENT_GLUE_DIALOG_PARAMS_H
