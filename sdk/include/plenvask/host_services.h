/* The host's services as a block sees them, and the service table that the
 * record points to.
 *
 * The host fills the table before the initialisation call and keeps it for
 * the life of the block; a block only reads it. Every service runs on the
 * host's thread during a method call of the block, returns to the block
 * (none of them raises kobErrMsgTxt or unwinds), and copies what it needs of
 * its arguments before it returns: the block may pass pointers to its own
 * stack. A service that answers 0 has refused; the calling method then stops
 * where it is, with no message of its own.
 *
 * The call arguments (portDimsArg, portValueArg, portSampleTimeArg,
 * portOffsetTimeArg) are set by the host before the method call they belong
 * to (see host_flags.h) and are meaningless at any other time. */
#ifndef PLENVASK_HOST_SERVICES_H
#define PLENVASK_HOST_SERVICES_H

#include <stddef.h>
#include <stdint.h>

#include "plenvask/c_compat.h"
#include "plenvask/port_dims.h"

typedef struct BlockRecord BlockRecord;

/* (context, count): set-up's port counts. Nonzero when the host stored
 * count and the record's inputPorts or outputPorts now holds count fresh
 * port records (width and dims DYN_SIZED, sample time INHERITED_ST);
 * 0 refuses and changes nothing. context is the record's
 * hostSetNum...PortsCtx. Always present. */
typedef int32_t (*HostSetNumPortsFn)(void* context, int32_t count);
/* (record, count): the work-vector count, DYN_SIZED (settled later), 0 or
 * more. Nonzero when workVectors now holds count zeroed records for the
 * block to describe (width, dataType, complexSignal, name); the host
 * allocates their data once the widths are declared. 0 refuses. May be
 * absent (null): the block then stops as after a refusal. */
typedef int32_t (*HostSetNumWorkVectorsFn)(BlockRecord* record, int32_t count);
/* (record, port, desc): the port's width, numDims and dims now follow desc
 * (nonzero), or the host refuses the shape (0: a product that differs from
 * the width, a negative size, a port out of range). desc is the block's and
 * valid during the call only. May be absent (null): the block then goes on
 * as after a success. */
typedef int32_t (*HostSetPortDimsFn)(BlockRecord* record, int32_t port, const PortDimsDesc* desc);
/* (writerContext, text): appends text to the code-generation record. 1 on
 * success; any other value is a failure that the block passes on. */
typedef int32_t (*HostWriteTextFn)(void* writerContext, const char* text);
/* (writerContext, kind, name, value, data type word, rows, cols): appends
 * one setting (codegen_kinds.h) to the code-generation record. 1 on success. */
typedef int32_t (*HostWriteNameValueFn)(void* writerContext, int32_t kind, const char* name,
                                        const void* value, int32_t dataTypeWord, int32_t rows,
                                        int32_t cols);

typedef struct HostServiceTable {
  int32_t hostTableKind;  /* host: which host filled the table; 1 in a block's private record */
  int32_t hostTableFlags; /* host field */
  const PortDimsDesc* portDimsArg;         /* host, before FLAG_INPUT_DIMS, FLAG_OUTPUT_DIMS */
  void* hostModel;                         /* host field */
  HostWriteTextFn hostWriteText;           /* host: always present */
  HostWriteNameValueFn hostWriteNameValue; /* host: always present */
  void* hostWriterState;                   /* host field */
  void* writerContext;                     /* host: first argument of both writer services */
  int32_t hostStepCount;                   /* host field */
  int32_t portValueArg;                    /* host, before flags 113-116, 120, 121, 128 */
  void* hostPortState;                     /* host field */
  HostSetPortDimsFn hostSetInputDims;      /* host: may be null */
  HostSetPortDimsFn hostSetOutputDims;     /* host: may be null */
  double hostTime;                         /* host field */
  double portSampleTimeArg;                /* host, before FLAG_INPUT/OUTPUT_SAMPLE_TIME */
  double portOffsetTimeArg;                /* host, before FLAG_INPUT/OUTPUT_SAMPLE_TIME */
  void* hostReserved;                      /* host field */
} HostServiceTable;

#if PLENVASK_LP64
PLENVASK_STATIC_ASSERT(offsetof(HostServiceTable, portDimsArg) == 8, "HostServiceTable layout");
PLENVASK_STATIC_ASSERT(offsetof(HostServiceTable, hostWriteText) == 24, "HostServiceTable layout");
PLENVASK_STATIC_ASSERT(offsetof(HostServiceTable, writerContext) == 48, "HostServiceTable layout");
PLENVASK_STATIC_ASSERT(offsetof(HostServiceTable, portValueArg) == 60, "HostServiceTable layout");
PLENVASK_STATIC_ASSERT(offsetof(HostServiceTable, hostSetInputDims) == 72,
                       "HostServiceTable layout");
PLENVASK_STATIC_ASSERT(offsetof(HostServiceTable, portSampleTimeArg) == 96,
                       "HostServiceTable layout");
PLENVASK_STATIC_ASSERT(sizeof(HostServiceTable) == 120, "HostServiceTable layout");
#endif

#endif /* PLENVASK_HOST_SERVICES_H */
