// Placeholder: the output computation has not landed yet.
#include "block_methods.h"

void mdlComputeOutputs(BlockRecord*, int32_t) {}
