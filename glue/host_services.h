// The host's services as the plug-in sees them: function types, and the
// service table that the block record points to. The host fills every field;
// the plug-in only reads them.
#ifndef MELQUARVENT_GLUE_HOST_SERVICES_H
#define MELQUARVENT_GLUE_HOST_SERVICES_H

#include <cstddef>
#include <cstdint>

#include "port_dims.h"

struct BlockRecord;

// (context, count) -> nonzero when the host stored count and allocated the
// port records; 0 refuses.
using HostSetNumPortsFn = int32_t (*)(void* context, int32_t count);
// (record, count) -> nonzero when workVectors now holds count records; 0 refuses.
using HostSetNumWorkVectorsFn = int32_t (*)(BlockRecord* record, int32_t count);
// (record, port, desc) -> nonzero when the port's width and dims follow desc; 0 refuses.
using HostSetPortDimsFn = int32_t (*)(BlockRecord* record, int32_t port, const PortDimsDesc* desc);
// (writerContext, text) -> 1 on success, any other value is a failure.
using HostWriteTextFn = int32_t (*)(void* writerContext, const char* text);
// (writerContext, kind, name, value, data type word, rows, cols) -> 1 on success.
using HostWriteNameValueFn = int32_t (*)(void* writerContext, int32_t kind, const char* name,
                                         const void* value, int32_t dataTypeWord, int32_t rows,
                                         int32_t cols);

struct HostServiceTable {
  int32_t hostTableKind;            // host: which host filled the table; 1 in a private record
  int32_t hostTableFlags;           // host field
  const PortDimsDesc* portDimsArg;  // host, before flags 126/127: the proposed dimensions
  void* hostModel;                  // host field
  HostWriteTextFn hostWriteText;    // host: always present
  HostWriteNameValueFn hostWriteNameValue;  // host: always present
  void* hostWriterState;                    // host field
  void* writerContext;                      // host: first argument of both writer services
  int32_t hostStepCount;                    // host field
  int32_t portValueArg;                 // host, before flags 113-116, 120, 121, 128: proposed value
  void* hostPortState;                  // host field
  HostSetPortDimsFn hostSetInputDims;   // host: may be null
  HostSetPortDimsFn hostSetOutputDims;  // host: may be null
  double hostTime;                      // host field
  double portSampleTimeArg;             // host, before flags 122/123: proposed sample time
  double portOffsetTimeArg;             // host, before flags 122/123: proposed offset time
  void* hostReserved;                   // host field
};

static_assert(offsetof(HostServiceTable, hostTableKind) == 0);
static_assert(offsetof(HostServiceTable, portDimsArg) < offsetof(HostServiceTable, hostWriteText));
static_assert(offsetof(HostServiceTable, writerContext) < offsetof(HostServiceTable, portValueArg));
static_assert(offsetof(HostServiceTable, hostSetOutputDims) <
              offsetof(HostServiceTable, portSampleTimeArg));
static_assert(offsetof(HostServiceTable, portSampleTimeArg) % alignof(double) == 0);

#endif  // MELQUARVENT_GLUE_HOST_SERVICES_H
