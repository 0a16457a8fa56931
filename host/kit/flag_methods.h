// The method each host flag asks a block for, by the name of its slot, and
// whether a block's record leaves that slot empty: what the host names when
// a block refuses a call.
#ifndef PLENVASK_KIT_FLAG_METHODS_H
#define PLENVASK_KIT_FLAG_METHODS_H

#include <cstdint>

#include "plenvask/block_record.h"

namespace plenvask::kit {

// "mdlCheckParameters" for flag 112, "the initialisation call" for 0; null
// for a reserved flag.
const char* flagMethod(int32_t flag);

// Whether the slot through which a block's dispatch reaches the flag's
// method is empty (the dispatch then answers the flag with a message of its
// own); false for the flags that need no slot (101, 103, 104, 107, 108).
bool flagSlotEmpty(const BlockRecord& S, int32_t flag);

}  // namespace plenvask::kit

#endif  // PLENVASK_KIT_FLAG_METHODS_H
