// Enters the block's methods into a kit record's slots, as the initialisation
// call does, so that tests reach them through kobFunction by their flags.
#ifndef MELQUARVENT_TESTS_BLOCK_SLOTS_H
#define MELQUARVENT_TESTS_BLOCK_SLOTS_H

#include "block/block_methods.h"
#include "entry/method_table.h"
#include "plenvask/block_record.h"
#include "plenvask/host_flags.h"

inline void installBlockMethods(BlockRecord* S) {
  registerBlockMethods(S);
}

#endif  // MELQUARVENT_TESTS_BLOCK_SLOTS_H
