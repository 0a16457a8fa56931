// The constant dynamic dimension template and the output shape setters.
#ifndef MELQUARVENT_HELPERS_DIMS_SETTERS_H
#define MELQUARVENT_HELPERS_DIMS_SETTERS_H

#include <cstdint>

#include "plenvask/block_record.h"
#include "plenvask/port_dims.h"

// width and numDims DYN_SIZED, no dims: a port whose shape is still open.
extern const PortDimsDesc DYNAMIC_DIMENSION_TEMPLATE;

// Give an output a rows x cols or a one-dimensional shape through
// hostSetOutputDims: the service's result, or 1 without the service.
int32_t setOutputPortAsMatrix(BlockRecord* S, int32_t port, int32_t rows, int32_t cols);
int32_t setOutputPortAsVector(BlockRecord* S, int32_t port, int32_t width);
void setAllOutputDataTypes(BlockRecord* S, int32_t dtype);

#endif  // MELQUARVENT_HELPERS_DIMS_SETTERS_H
