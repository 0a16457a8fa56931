// The dimension descriptor that the host's dimension services take and that
// the dimension methods receive.
#ifndef MELQUARVENT_GLUE_PORT_DIMS_H
#define MELQUARVENT_GLUE_PORT_DIMS_H

#include <cstddef>
#include <cstdint>

struct PortDimsDesc {
  int32_t width;        // total number of elements, or DYN_SIZED
  int32_t numDims;      // number of dimensions, or DYN_SIZED
  const int32_t* dims;  // numDims sizes, rows first; null while not settled
  void* hostDimsInfo;   // the host's; every descriptor the plug-in builds holds null
};

static_assert(offsetof(PortDimsDesc, width) == 0);
static_assert(offsetof(PortDimsDesc, numDims) == 4);
static_assert(offsetof(PortDimsDesc, dims) == 8);
static_assert(offsetof(PortDimsDesc, hostDimsInfo) == 8 + sizeof(void*));

#endif  // MELQUARVENT_GLUE_PORT_DIMS_H
