// The flags' methods and their slots.
#include "kit/flag_methods.h"

#include "plenvask/host_flags.h"

namespace plenvask::kit {

// Maps each host flag it knows to the name of the block method behind it, and reads a block's
// record to tell whether that method's slot is null. Both functions are plain switches on the
// flag, keep no state and can be called in either order. A flag without a case falls to the
// default: a null name from flagMethod, false from flagSlotEmpty. The names are string literals,
// so a caller may keep the pointer and must not free it, but has to test it for null before using
// it as text.
const char* flagMethod(int32_t flag) {
  switch (flag) {
    case FLAG_INITIALISATION:
      return "the initialisation call";
    case FLAG_CHECK_SAMPLE_TIMES:
      return "mdlSetUpSampleTimes";
    case FLAG_INITIALIZE_CONDITIONS:
      return "mdlInitializeConditions";
    case FLAG_TIME_OF_NEXT_VAR_HIT:
      return "mdlGetTimeOfNextVarHit";
    case FLAG_OUTPUTS:
      return "mdlComputeOutputs";
    case FLAG_FINISH:
      return "mdlFinish";
    case FLAG_ZERO_CROSSINGS:
      return "mdlZeroCrossings";
    case FLAG_WORK_WIDTHS:
      return "mdlSetWorkWidths";
    case FLAG_CHECK_PARAMETERS:
      return "mdlCheckParameters";
    case FLAG_INPUT_DATA_TYPE:
      return "mdlSetInputPortDataType";
    case FLAG_OUTPUT_DATA_TYPE:
      return "mdlSetOutputPortDataType";
    case FLAG_INPUT_WIDTH:
      return "mdlSetInputPortWidth";
    case FLAG_OUTPUT_WIDTH:
      return "mdlSetOutputPortWidth";
    case FLAG_START:
      return "mdlStart";
    case FLAG_CODEGEN:
      return "mdlDQE";
    case FLAG_INPUT_COMPLEXITY:
      return "mdlSetInputPortComplexSignal";
    case FLAG_OUTPUT_COMPLEXITY:
      return "mdlSetOutputPortComplexSignal";
    case FLAG_INPUT_SAMPLE_TIME:
      return "mdlSetInputPortSampleTime";
    case FLAG_OUTPUT_SAMPLE_TIME:
      return "mdlSetOutputPortSampleTime";
    case FLAG_INPUT_DIMS:
      return "mdlSetInputPortDimensionInfo";
    case FLAG_OUTPUT_DIMS:
      return "mdlSetOutputPortDimensionInfo";
    case FLAG_INPUT_FRAME_DATA:
      return "mdlSetInputPortFrameData";
    case FLAG_DEFAULT_DIMS:
      return "mdlSetDefaultPortDimensionInfo";
    case FLAG_DEFAULT_DATA_TYPES:
      return "mdlSetDefaultPortDataTypes";
    case FLAG_DEFAULT_COMPLEXITY:
      return "mdlSetDefaultPortComplexSignals";
    default:
      return nullptr;
  }
}

// Reads the record without changing it or calling a method. True means that the slot is null;
// false covers a filled slot, a flag that needs none and an unknown flag alike, so it does not
// prove that the method exists.
bool flagSlotEmpty(const BlockRecord& S, int32_t flag) {
  switch (flag) {
    case FLAG_INITIALIZE_CONDITIONS:
      return S.mdlInitializeConditions == nullptr;
    case FLAG_WORK_WIDTHS:
      return S.mdlSetWorkWidths == nullptr;
    case FLAG_CHECK_PARAMETERS:
      return S.mdlCheckParameters == nullptr;
    case FLAG_INPUT_DATA_TYPE:
      return S.mdlSetInputPortDataType == nullptr;
    case FLAG_OUTPUT_DATA_TYPE:
      return S.mdlSetOutputPortDataType == nullptr;
    // The width and the dimension flag share one slot, so a block that fills dims is taken to
    // answer both.
    case FLAG_INPUT_WIDTH:
    case FLAG_INPUT_DIMS:
      return S.mdlSetInputPortDimensionInfo.dims == nullptr;
    case FLAG_OUTPUT_WIDTH:
    case FLAG_OUTPUT_DIMS:
      return S.mdlSetOutputPortDimensionInfo.dims == nullptr;
    case FLAG_START:
      return S.mdlStart == nullptr;
    case FLAG_CODEGEN:
      return S.mdlDQE == nullptr;
    case FLAG_INPUT_COMPLEXITY:
      return S.mdlSetInputPortComplexSignal == nullptr;
    case FLAG_OUTPUT_COMPLEXITY:
      return S.mdlSetOutputPortComplexSignal == nullptr;
    case FLAG_INPUT_SAMPLE_TIME:
      return S.mdlSetInputPortSampleTime == nullptr;
    case FLAG_OUTPUT_SAMPLE_TIME:
      return S.mdlSetOutputPortSampleTime == nullptr;
    case FLAG_INPUT_FRAME_DATA:
      // The slots of this case and the next three lie in a separate table. Its pointer is tested
      // first because reading a slot through null would crash; a record without the table gives
      // false, not true.
      return S.auxMethods != nullptr && S.auxMethods->mdlSetInputPortFrameData == nullptr;
    case FLAG_DEFAULT_DIMS:
      return S.auxMethods != nullptr && S.auxMethods->mdlSetDefaultPortDimensionInfo == nullptr;
    case FLAG_DEFAULT_DATA_TYPES:
      return S.auxMethods != nullptr && S.auxMethods->mdlSetDefaultPortDataTypes == nullptr;
    case FLAG_DEFAULT_COMPLEXITY:
      return S.auxMethods != nullptr && S.auxMethods->mdlSetDefaultPortComplexSignals == nullptr;
    default:
      return false;
  }
}

}  // namespace plenvask::kit
