// The block's own methods, as the initialisation call registers them and the
// dispatch calls them.
#ifndef MELQUARVENT_BLOCK_BLOCK_METHODS_H
#define MELQUARVENT_BLOCK_BLOCK_METHODS_H

#include <cstdint>

#include "plenvask/block_record.h"
#include "plenvask/port_dims.h"

// Declares the block's callbacks, each working on the BlockRecord it is given and returning
// nothing. Errors therefore travel another way: mdlCheckParameters tests ARG_FCN, ARG_RESET_PORT
// and ARG_RUNNING in that order and passes the first bad one's message to setErrorMessage.
void mdlCheckParameters(BlockRecord* S);
void mdlSetUpSizes(BlockRecord* S);

// Ports count from 0, as in block_ports.h.
void mdlSetInputPortComplexSignal(BlockRecord* S, int32_t port, int32_t complexity);
void mdlSetInputPortFrameData(BlockRecord* S, int32_t port, int32_t frame);
void mdlSetInputPortDimensionInfo(BlockRecord* S, int32_t port, const PortDimsDesc* desc);
void mdlSetOutputPortDimensionInfo(BlockRecord* S, int32_t port, const PortDimsDesc* desc);
void mdlSetInputPortDataType(BlockRecord* S, int32_t port, int32_t dtype);
void mdlSetOutputPortDataType(BlockRecord* S, int32_t port, int32_t dtype);

void mdlSetWorkWidths(BlockRecord* S);
void mdlStart(BlockRecord* S);
void mdlInitializeConditions(BlockRecord* S);
void mdlComputeOutputs(BlockRecord* S, int32_t task);

void mdlDQE(BlockRecord* S);

#endif  // MELQUARVENT_BLOCK_BLOCK_METHODS_H
