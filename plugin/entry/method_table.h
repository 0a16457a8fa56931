// The block's methods as the initialisation call enters them into a host
// record's slots: written once here, and used as they are by the tests that
// drive the methods through kobFunction.
#ifndef MELQUARVENT_ENTRY_METHOD_TABLE_H
#define MELQUARVENT_ENTRY_METHOD_TABLE_H

#include "plenvask/block_record.h"

// Fills every method slot the block serves and sets PORT_FLAG_DIMS_METHODS:
// the sizing slots take dimension descriptors. The frame-attribute slot is
// filled when the record has an aux table. The host slots,
// mdlSetOutputPortComplexSignal and the default-port slots stay as the host
// left them.
void registerBlockMethods(BlockRecord* S);

#endif  // MELQUARVENT_ENTRY_METHOD_TABLE_H
