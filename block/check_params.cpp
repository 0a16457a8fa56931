// Placeholder: the parameter check has not landed yet.
#include "block_methods.h"

void mdlCheckParameters(BlockRecord*) {}
