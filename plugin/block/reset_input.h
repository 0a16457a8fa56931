// The reset input of running mode.
#ifndef MELQUARVENT_BLOCK_RESET_INPUT_H
#define MELQUARVENT_BLOCK_RESET_INPUT_H

#include "plenvask/block_record.h"

// The reset input asks for a restart: its first element, read in the port's
// own data type, is non-zero (for floating types: not equal to 0, so NaN
// resets and -0.0 does not). A type the block does not know never resets.
bool isResetRequested(const InputPortRecord& resetPort);

#endif  // MELQUARVENT_BLOCK_RESET_INPUT_H
