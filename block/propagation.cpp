// Placeholder: propagation has not landed yet.
#include "block_methods.h"

// Each body is empty, so a proposed complexity, frame flag, shape or data type is neither stored
// on the port nor refused through errorMessage.
void mdlSetInputPortComplexSignal(BlockRecord*, int32_t, int32_t) {}
void mdlSetInputPortFrameData(BlockRecord*, int32_t, int32_t) {}
void mdlSetInputPortDimensionInfo(BlockRecord*, int32_t, const PortDimsDesc*) {}
void mdlSetOutputPortDimensionInfo(BlockRecord*, int32_t, const PortDimsDesc*) {}
void mdlSetInputPortDataType(BlockRecord*, int32_t, int32_t) {}
void mdlSetOutputPortDataType(BlockRecord*, int32_t, int32_t) {}
