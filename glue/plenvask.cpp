// kobFunction: tells the initialisation call from a method call and
// dispatches a method call's flag to one block method.
#include "plenvask.h"

#include "block_methods.h"
#include "dsp_ctrl_ts.h"
#include "error_report.h"
#include "init_call.h"

namespace {

// The flag of a method call: FLAG's first double truncated toward zero. The
// host sends the flags of the table; a FLAG that is not a finite number in the
// 32-bit range, or no double at all, reads as 0, an invalid flag.
int32_t readFlag(const ArrayHandle flagArray) {
  // Only the first element is read, so a longer FLAG array acts like its first value.
  const double* values = qyGetPr(flagArray);
  if (values == nullptr) return 0;
  const double value = values[0];
  // Both bounds sit one past the int32_t range and are exclusive, so 2147483647.9 passes and
  // truncates to 2147483647, while 2147483648.0 is refused. NaN fails both comparisons and the
  // negation catches it. Without the test the cast of such a value would be undefined.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
  return static_cast<int32_t>(value);
}

// One bit covers the input and the output sizing slot together. It has to be tested before either
// union is read, because the two members take a different third argument.
bool dimsMethodsInUse(const BlockRecord* S) {
  return (S->sizes.portFlags & PORT_FLAG_DIMS_METHODS) != 0;
}

// For the port slots this is the port index; for flag 104 it is the request that outputTask maps
// to a task.
int32_t callArg(const BlockRecord* S) {
  return S->sizes.callArg;
}
// The host sets this field before the call, so it holds a meaningful proposal only while one of
// the port-value flags is served.
int32_t portValueArg(const BlockRecord* S) {
  return S->services->portValueArg;
}

// Calls a port-value slot, or stores message when it is empty.
void callPortValueSlot(BlockRecord* S, PortValueMethodFn slot, const char* message) {
  if (slot == nullptr) return setErrorMessage(S, message);
  slot(S, callArg(S), portValueArg(S));
}

// The proposed period and offset come from the service table, the port from callArg. An empty slot
// stores message, and the sample-time fields are not read.
void callSampleTimeSlot(BlockRecord* S, PortSampleTimeMethodFn slot, const char* message) {
  if (slot == nullptr) return setErrorMessage(S, message);
  slot(S, callArg(S), S->services->portSampleTimeArg, S->services->portOffsetTimeArg);
}

// For slots that take nothing but the record, in the record itself as well as in the auxiliary
// table.
void callRecordSlot(BlockRecord* S, BlockMethodFn slot, const char* message) {
  if (slot == nullptr) return setErrorMessage(S, message);
  slot(S);
}

// Flags 115/116: the sizing slot holds a width method only while bit 0 is clear.
void callWidthSlot(BlockRecord* S, const PortSizingSlot& slot, const char* message) {
  // The bit is tested first, so slot.width is read only while it is the member in use. With the
  // bit set, flag 115 or 116 stores message even though the slot is filled.
  if (dimsMethodsInUse(S) || slot.width == nullptr) return setErrorMessage(S, message);
  slot.width(S, callArg(S), portValueArg(S));
}

// Flags 126/127: the sizing slot holds a dimension method only while bit 0 is set.
void callDimsSlot(BlockRecord* S, const PortSizingSlot& slot, const char* message) {
  // The mirror of callWidthSlot: with the bit clear the slot may hold a width method, which must
  // not be called with a descriptor pointer.
  if (!dimsMethodsInUse(S) || slot.dims == nullptr) return setErrorMessage(S, message);
  slot.dims(S, callArg(S), S->services->portDimsArg);
}

// Each flag leads to one method or to one stored message. Some methods are called by name without
// a check, 102 and 117 are called by name after their slot is checked, and the rest go through the
// pointer in the slot.
void dispatchMethod(BlockRecord* S, int32_t flag) {
  switch (flag) {
    case 101:
      return mdlSetUpSampleTimes(S);
    case 102:
      // The slot serves only as a presence test; the call below goes to the linked function, not
      // through the stored pointer. Putting another function in the slot therefore does not change
      // what runs.
      if (S->mdlInitializeConditions == nullptr)
        return setErrorMessage(S, "Unexpected call to mdlInitializeConditions");
      return mdlInitializeConditions(S);
    case 103:
      return mdlGetTimeOfNextVarHit(S);
    case 104:
      // A callArg of 3 runs task 0, and a callArg of -2 is passed on as -2.
      return mdlComputeOutputs(S, outputTask(callArg(S)));
    case 107:
      return mdlFinish(S);
    case 108:
      return mdlZeroCrossings(S);
    case 111:
      return callRecordSlot(S, S->mdlSetWorkWidths, "Unexpected call to mdlSetWorkWidths");
    case 112:
      return callRecordSlot(S, S->mdlCheckParameters, "Unexpected call to mdlCheckParameters");
    case 113:
      return callPortValueSlot(S, S->mdlSetInputPortDataType,
                               "Unexpected call to mdlSetInputPortDataType");
    case 114:
      return callPortValueSlot(S, S->mdlSetOutputPortDataType,
                               "Unexpected call to mdlSetOutputPortDataType");
    case 115:
      // Flags 115 and 126 share this slot, as 116 and 127 share the output one; the helper chosen
      // here decides which member is expected. The message names the width method although the
      // slot is named after the dimension method.
      return callWidthSlot(S, S->mdlSetInputPortDimensionInfo,
                           "Unexpected call to mdlSetInputPortWidth");
    case 116:
      return callWidthSlot(S, S->mdlSetOutputPortDimensionInfo,
                           "Unexpected call to mdlSetOutputPortWidth");
    case 117:
      // As with flag 102, the slot only tells whether the method may run.
      if (S->mdlStart == nullptr) return setErrorMessage(S, "Unexpected call to mdlStart");
      return mdlStart(S);
    case 119:
      return callRecordSlot(S, S->mdlDQE, "Unexpected call to mdlDQE");
    case 120:
      return callPortValueSlot(S, S->mdlSetInputPortComplexSignal,
                               "Unexpected call to mdlSetInputPortComplexSignal");
    case 121:
      return callPortValueSlot(S, S->mdlSetOutputPortComplexSignal,
                               "Unexpected call to mdlSetOutputPortComplexSignal");
    case 122:
      return callSampleTimeSlot(S, S->mdlSetInputPortSampleTime,
                                "Unexpected call to mdlSetInputPortSampleTime");
    case 123:
      return callSampleTimeSlot(S, S->mdlSetOutputPortSampleTime,
                                "Unexpected call to mdlSetOutputPortSampleTime");
    case 126:
      return callDimsSlot(S, S->mdlSetInputPortDimensionInfo,
                          "Unexpected call to mdlSetInputPortDimensionInfo");
    case 127:
      return callDimsSlot(S, S->mdlSetOutputPortDimensionInfo,
                          "Unexpected call to mdlSetOutputPortDimensionInfo");
    case 128:
      // The slot is reached through auxMethods, so that table must be attached to the record
      // before flags 128 and 131 to 133 arrive.
      return callPortValueSlot(S, S->auxMethods->mdlSetInputPortFrameData,
                               "Unexpected call to mdlSetInputPortFrameData");
    case 131:
      return callRecordSlot(S, S->auxMethods->mdlSetDefaultPortDimensionInfo,
                            "Unexpected call to mdlSetDefaultPortDimensionInfo");
    case 132:
      return callRecordSlot(S, S->auxMethods->mdlSetDefaultPortDataTypes,
                            "Unexpected call to mdlSetDefaultPortDataTypes");
    case 133:
      return callRecordSlot(S, S->auxMethods->mdlSetDefaultPortComplexSignals,
                            "Unexpected call to mdlSetDefaultPortComplexSignals");
    default:  // 105, 106, 109, 110, 118, 124, 125, 129, 130 and everything outside 101..133
      // The 0 that readFlag returns for an unusable FLAG ends here too.
      return setErrorMessage(S, MSG_INVALID_FLAG);
  }
}

}  // namespace

extern "C" void kobFunction(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                            const ArrayHandle rightArgs[]) {
  // Zero left arguments still mean the initialisation call; only a negative count marks a method
  // call.
  if (numLeftArgs >= 0) {
    runInitialisationCall(numLeftArgs, leftArgs, numRightArgs, rightArgs);
    return;
  }
  // The index is used without consulting numRightArgs, so a method call has to pass at least four
  // right arguments.
  const int32_t flag = readFlag(rightArgs[3]);
  // In a method call this element carries the record's address rather than an array, hence the
  // cast.
  BlockRecord* S = reinterpret_cast<BlockRecord*>(leftArgs[1]);
  dispatchMethod(S, flag);
}

int32_t outputTask(int32_t callArg) {
  return callArg == -2 ? -2 : 0;
}

// Flag 107 succeeds and leaves the record unchanged.
void mdlFinish(BlockRecord* /*S*/) {}

// Flag 103 is answered with a stored error and no next hit time.
void mdlGetTimeOfNextVarHit(BlockRecord* S) {
  setErrorMessage(S,
                  "To have a variable sample time, you must define MDL_GET_TIME_OF_NEXT_VAR_HIT "
                  "and add a mdlGetTimeOfNextVarHit routine");
}

void mdlZeroCrossings(BlockRecord* S) {
  setErrorMessage(S,
                  "To have nonsampled zero crossings, you must define MDL_ZERO_CROSSINGS and have "
                  "a mdlZeroCrossings routine");
}
