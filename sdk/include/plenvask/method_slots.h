/* The types of a block's methods as they sit in the record's method slots,
 * and the auxiliary slot table.
 *
 * Every method is called by the host, on its one thread, one call at a
 * time, through kobFunction with the flag of host_flags.h; the block's own
 * dispatch turns the flag into the call. A method receives the block's
 * record and, depending on the flag, a port index (the record's callArg)
 * and a value the host placed in the service table before the call.
 *
 * Failure protocol, the same for every method: a method that refuses
 * something stores one constant text in errorMessage of the record that
 * rootRecord points to and returns at once. It never copies or formats
 * the text, never clears the field and undoes nothing it stored before.
 * The host reads errorMessage after every call; a text there ends the
 * simulation with that text. No method returns a result anybody reads.
 *
 * An empty slot is null; the dispatch answers its flag with an
 * "Unexpected call to ..." message. */
#ifndef PLENVASK_METHOD_SLOTS_H
#define PLENVASK_METHOD_SLOTS_H

#include <stddef.h>
#include <stdint.h>

#include "plenvask/c_compat.h"
#include "plenvask/port_dims.h"

typedef struct BlockRecord BlockRecord;

/* (record): methods that need nothing but the record. */
typedef void (*BlockMethodFn)(BlockRecord* S);
/* (record, port, value): a proposal for one port; value is a width, a
 * DTYPE_ id, a CPLX_ value or a FRAMES_ value, as the flag says. */
typedef void (*PortValueMethodFn)(BlockRecord* S, int32_t port, int32_t value);
/* (record, port, desc): proposed dimensions for one port; desc belongs to
 * the host and is valid during the call only. */
typedef void (*PortDimsMethodFn)(BlockRecord* S, int32_t port, const PortDimsDesc* desc);
/* (record, port, sample time, offset time): a proposed rate for one port. */
typedef void (*PortSampleTimeMethodFn)(BlockRecord* S, int32_t port, double sampleTime,
                                       double offsetTime);
/* (record, task): one output step; task is -2 or 0 (FLAG_OUTPUTS). */
typedef void (*OutputsMethodFn)(BlockRecord* S, int32_t task);

/* A port sizing slot holds a width method or a dimension method; bit 0 of
 * the record's portFlags (PORT_FLAG_DIMS_METHODS) says which member is in
 * use: set, dims (flags 126/127); clear, width (flags 115/116). */
typedef union PortSizingSlot {
  PortValueMethodFn width;
  PortDimsMethodFn dims;
} PortSizingSlot;

/* The second method table, which the record's auxMethods points to. The
 * host allocates it; the initialisation call fills the block's slots. */
typedef struct AuxMethodTable {
  BlockMethodFn hostSlot0; /* host slot */
  BlockMethodFn hostSlot1; /* host slot */
  /* FLAG_INPUT_FRAME_DATA, port and FRAMES_ value: stores the frame
   * attribute and carries it to the outputs. The host proposes every input's
   * frame attribute before any output dimensions. */
  PortValueMethodFn mdlSetInputPortFrameData;
  BlockMethodFn hostSlot2; /* host slot */
  /* FLAG_DEFAULT_DIMS, FLAG_DEFAULT_DATA_TYPES, FLAG_DEFAULT_COMPLEXITY:
   * settle whatever propagation left open with the block's defaults. */
  BlockMethodFn mdlSetDefaultPortDimensionInfo;
  BlockMethodFn mdlSetDefaultPortDataTypes;
  BlockMethodFn mdlSetDefaultPortComplexSignals;
} AuxMethodTable;

#if PLENVASK_LP64
PLENVASK_STATIC_ASSERT(sizeof(PortSizingSlot) == 8, "PortSizingSlot layout");
PLENVASK_STATIC_ASSERT(offsetof(AuxMethodTable, mdlSetInputPortFrameData) == 16,
                       "AuxMethodTable layout");
PLENVASK_STATIC_ASSERT(offsetof(AuxMethodTable, mdlSetDefaultPortDimensionInfo) == 32,
                       "AuxMethodTable layout");
PLENVASK_STATIC_ASSERT(sizeof(AuxMethodTable) == 56, "AuxMethodTable layout");
#endif

#endif /* PLENVASK_METHOD_SLOTS_H */
