// Placeholder: the code-generation parameters have not landed yet.
#include "block_methods.h"

void mdlDQE(BlockRecord*) {}
