/* The dimension descriptor that the host's dimension services take and that
 * a block's dimension methods receive. */
#ifndef PLENVASK_PORT_DIMS_H
#define PLENVASK_PORT_DIMS_H

#include <stddef.h>
#include <stdint.h>

#include "plenvask/c_compat.h"

/* A descriptor built by a block lives on its stack for the one service call
 * it is passed to; a descriptor received in portDimsArg belongs to the host
 * and is valid only during that method call. */
typedef struct PortDimsDesc {
  int32_t width;       /* total number of elements, or DYN_SIZED */
  int32_t numDims;     /* number of dimensions, or DYN_SIZED */
  const int32_t* dims; /* numDims sizes, rows first; null while not settled */
  void* hostDimsInfo;  /* the host's; every descriptor a block builds holds null */
} PortDimsDesc;

#if PLENVASK_LP64
PLENVASK_STATIC_ASSERT(offsetof(PortDimsDesc, numDims) == 4, "PortDimsDesc layout");
PLENVASK_STATIC_ASSERT(offsetof(PortDimsDesc, dims) == 8, "PortDimsDesc layout");
PLENVASK_STATIC_ASSERT(offsetof(PortDimsDesc, hostDimsInfo) == 16, "PortDimsDesc layout");
PLENVASK_STATIC_ASSERT(sizeof(PortDimsDesc) == 24, "PortDimsDesc layout");
#endif

#endif /* PLENVASK_PORT_DIMS_H */
