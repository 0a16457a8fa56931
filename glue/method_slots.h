// Types of the block's methods as they sit in the record's method slots, and
// the auxiliary slot table. An empty slot is null.
#ifndef MELQUARVENT_GLUE_METHOD_SLOTS_H
#define MELQUARVENT_GLUE_METHOD_SLOTS_H

#include <cstddef>
#include <cstdint>

#include "port_dims.h"

struct BlockRecord;

using BlockMethodFn = void (*)(BlockRecord* S);
using PortValueMethodFn = void (*)(BlockRecord* S, int32_t port, int32_t value);
using PortDimsMethodFn = void (*)(BlockRecord* S, int32_t port, const PortDimsDesc* desc);
using PortSampleTimeMethodFn = void (*)(BlockRecord* S, int32_t port, double sampleTime,
                                        double offsetTime);
using OutputsMethodFn = void (*)(BlockRecord* S, int32_t task);

// A port sizing slot holds a width method or a dimension method; bit 0 of the
// record's portFlags says which member is in use (set: dims).
union PortSizingSlot {
  PortValueMethodFn width;  // flags 115/116
  PortDimsMethodFn dims;    // flags 126/127
};
static_assert(sizeof(PortSizingSlot) == sizeof(void*));

struct AuxMethodTable {
  BlockMethodFn hostSlot0;                        // host slot
  BlockMethodFn hostSlot1;                        // host slot
  PortValueMethodFn mdlSetInputPortFrameData;     // initialisation call; flag 128
  BlockMethodFn hostSlot2;                        // host slot
  BlockMethodFn mdlSetDefaultPortDimensionInfo;   // always empty; flag 131
  BlockMethodFn mdlSetDefaultPortDataTypes;       // always empty; flag 132
  BlockMethodFn mdlSetDefaultPortComplexSignals;  // always empty; flag 133
};
static_assert(offsetof(AuxMethodTable, mdlSetInputPortFrameData) == 2 * sizeof(void*));
static_assert(offsetof(AuxMethodTable, mdlSetDefaultPortComplexSignals) == 6 * sizeof(void*));

#endif  // MELQUARVENT_GLUE_METHOD_SLOTS_H
