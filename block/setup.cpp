// Placeholder: set-up has not landed yet.
#include "block_methods.h"

void mdlSetUpSizes(BlockRecord*) {}
