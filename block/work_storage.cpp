// Placeholder: work storage has not landed yet.
#include "block_methods.h"

void mdlSetWorkWidths(BlockRecord*) {}
void mdlStart(BlockRecord*) {}
void mdlInitializeConditions(BlockRecord*) {}
