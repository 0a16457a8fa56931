// Puts the block's parameter check and propagation methods into a kit
// record's slots, as the initialisation call does, so that tests reach them
// through kobFunction by their flags.
#ifndef MELQUARVENT_TESTS_BLOCK_SLOTS_H
#define MELQUARVENT_TESTS_BLOCK_SLOTS_H

#include "block_methods.h"
#include "block_record.h"

inline void installBlockMethods(BlockRecord* S) {
  S->mdlCheckParameters = mdlCheckParameters;
  S->mdlSetInputPortDimensionInfo.dims = mdlSetInputPortDimensionInfo;
  S->mdlSetOutputPortDimensionInfo.dims = mdlSetOutputPortDimensionInfo;
  S->mdlSetInputPortDataType = mdlSetInputPortDataType;
  S->mdlSetOutputPortDataType = mdlSetOutputPortDataType;
  S->mdlSetInputPortComplexSignal = mdlSetInputPortComplexSignal;
  S->auxMethods->mdlSetInputPortFrameData = mdlSetInputPortFrameData;
  S->sizes.portFlags |= PORT_FLAG_DIMS_METHODS;
}

// Host flags of the methods above.
constexpr int FLAG_CHECK_PARAMETERS = 112;
constexpr int FLAG_INPUT_DATA_TYPE = 113;
constexpr int FLAG_OUTPUT_DATA_TYPE = 114;
constexpr int FLAG_INPUT_COMPLEXITY = 120;
constexpr int FLAG_INPUT_DIMS = 126;
constexpr int FLAG_OUTPUT_DIMS = 127;
constexpr int FLAG_INPUT_FRAME_DATA = 128;

#endif  // MELQUARVENT_TESTS_BLOCK_SLOTS_H
