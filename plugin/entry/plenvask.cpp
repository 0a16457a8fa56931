// kobFunction: tells the initialisation call from a method call and
// dispatches a method call's flag to one block method.
#include "entry/plenvask.h"

#include "block/block_methods.h"
#include "entry/flag_reading.h"
#include "entry/init_call.h"
#include "glue/error_report.h"
#include "helpers/dsp_ctrl_ts.h"
#include "plenvask/host_flags.h"

namespace {

// callWidthSlot and callDimsSlot test this bit from opposite sides, so for a given record at most
// one of the two can reach its slot.
bool dimsMethodsInUse(const BlockRecord* S) {
  return (S->sizes.portFlags & PORT_FLAG_DIMS_METHODS) != 0;
}

// What this value means depends on the flag: the port slots receive it as the argument right after
// the record, while an output call turns it into a task through outputTask.
int32_t callArg(const BlockRecord* S) {
  return S->sizes.callArg;
}
int32_t portValueArg(const BlockRecord* S) {
  return S->services->portValueArg;
}

// Calls a port-value slot, or stores message when it is empty.
void callPortValueSlot(BlockRecord* S, PortValueMethodFn slot, const char* message) {
  // The empty slot has to be caught here, since calling through a null function pointer is
  // undefined. The return leaves with only the message stored.
  if (slot == nullptr) return setErrorMessage(S, message);
  slot(S, callArg(S), portValueArg(S));
}

void callSampleTimeSlot(BlockRecord* S, PortSampleTimeMethodFn slot, const char* message) {
  // Sample time and offset travel as a pair from the host's service table, so both must be filled
  // in before the host makes the call.
  if (slot == nullptr) return setErrorMessage(S, message);
  slot(S, callArg(S), S->services->portSampleTimeArg, S->services->portOffsetTimeArg);
}

void callRecordSlot(BlockRecord* S, BlockMethodFn slot, const char* message) {
  if (slot == nullptr) return setErrorMessage(S, message);
  slot(S);
}

// Flags 115/116: the sizing slot holds a width method only while bit 0 is clear.
void callWidthSlot(BlockRecord* S, const PortSizingSlot& slot, const char* message) {
  // The bit is tested before the pointer because a filled slot does not tell which signature it
  // has. A non-null slot is therefore still refused when the bit is set; calling it would pass
  // arguments of the wrong type.
  if (dimsMethodsInUse(S) || slot.width == nullptr) return setErrorMessage(S, message);
  slot.width(S, callArg(S), portValueArg(S));
}

// Flags 126/127: the sizing slot holds a dimension method only while bit 0 is set.
void callDimsSlot(BlockRecord* S, const PortSizingSlot& slot, const char* message) {
  if (!dimsMethodsInUse(S) || slot.dims == nullptr) return setErrorMessage(S, message);
  slot.dims(S, callArg(S), S->services->portDimsArg);
}

// Every case returns, so exactly one branch runs per call. Some cases call a fixed function,
// others go through a slot of the record, and a refusal shows only as the message in the root
// record, because nothing is returned.
void dispatchMethod(BlockRecord* S, int32_t flag) {
  switch (flag) {
    case FLAG_CHECK_SAMPLE_TIMES:
      // No slot is tested here. The check compares the rates the ports hold at this moment, so it
      // depends on the sample time calls that filled them earlier.
      return mdlSetUpSampleTimes(S);
    case FLAG_INITIALIZE_CONDITIONS:
      // The slot only tells whether the method is registered; the call below goes to the linked
      // function by name. Storing another function in the slot would not change what runs.
      if (S->mdlInitializeConditions == nullptr)
        return setErrorMessage(S, "Unexpected call to mdlInitializeConditions");
      return mdlInitializeConditions(S);
    case FLAG_TIME_OF_NEXT_VAR_HIT:
      return mdlGetTimeOfNextVarHit(S);
    case FLAG_OUTPUTS:
      return mdlComputeOutputs(S, outputTask(callArg(S)));
    case FLAG_FINISH:
      return mdlFinish(S);
    case FLAG_ZERO_CROSSINGS:
      return mdlZeroCrossings(S);
    case FLAG_WORK_WIDTHS:
      return callRecordSlot(S, S->mdlSetWorkWidths, "Unexpected call to mdlSetWorkWidths");
    case FLAG_CHECK_PARAMETERS:
      return callRecordSlot(S, S->mdlCheckParameters, "Unexpected call to mdlCheckParameters");
    case FLAG_INPUT_DATA_TYPE:
      return callPortValueSlot(S, S->mdlSetInputPortDataType,
                               "Unexpected call to mdlSetInputPortDataType");
    case FLAG_OUTPUT_DATA_TYPE:
      return callPortValueSlot(S, S->mdlSetOutputPortDataType,
                               "Unexpected call to mdlSetOutputPortDataType");
    case FLAG_INPUT_WIDTH:
      // The width flags read the same slots as the dimension flags further down, and only the
      // dimension bit decides which of the two flags is accepted.
      return callWidthSlot(S, S->mdlSetInputPortDimensionInfo,
                           "Unexpected call to mdlSetInputPortWidth");
    case FLAG_OUTPUT_WIDTH:
      return callWidthSlot(S, S->mdlSetOutputPortDimensionInfo,
                           "Unexpected call to mdlSetOutputPortWidth");
    case FLAG_START:
      // As with the initial conditions, the slot is a presence test and the function itself is
      // called by name.
      if (S->mdlStart == nullptr) return setErrorMessage(S, "Unexpected call to mdlStart");
      return mdlStart(S);
    case FLAG_CODEGEN:
      return callRecordSlot(S, S->mdlDQE, "Unexpected call to mdlDQE");
    case FLAG_INPUT_COMPLEXITY:
      return callPortValueSlot(S, S->mdlSetInputPortComplexSignal,
                               "Unexpected call to mdlSetInputPortComplexSignal");
    case FLAG_OUTPUT_COMPLEXITY:
      return callPortValueSlot(S, S->mdlSetOutputPortComplexSignal,
                               "Unexpected call to mdlSetOutputPortComplexSignal");
    case FLAG_INPUT_SAMPLE_TIME:
      return callSampleTimeSlot(S, S->mdlSetInputPortSampleTime,
                                "Unexpected call to mdlSetInputPortSampleTime");
    case FLAG_OUTPUT_SAMPLE_TIME:
      return callSampleTimeSlot(S, S->mdlSetOutputPortSampleTime,
                                "Unexpected call to mdlSetOutputPortSampleTime");
    case FLAG_INPUT_DIMS:
      return callDimsSlot(S, S->mdlSetInputPortDimensionInfo,
                          "Unexpected call to mdlSetInputPortDimensionInfo");
    case FLAG_OUTPUT_DIMS:
      return callDimsSlot(S, S->mdlSetOutputPortDimensionInfo,
                          "Unexpected call to mdlSetOutputPortDimensionInfo");
    case FLAG_INPUT_FRAME_DATA:
      // This slot and those of the three default flags below are reached through auxMethods, so
      // the record needs that table even when its slots are empty.
      return callPortValueSlot(S, S->auxMethods->mdlSetInputPortFrameData,
                               "Unexpected call to mdlSetInputPortFrameData");
    case FLAG_DEFAULT_DIMS:
      return callRecordSlot(S, S->auxMethods->mdlSetDefaultPortDimensionInfo,
                            "Unexpected call to mdlSetDefaultPortDimensionInfo");
    case FLAG_DEFAULT_DATA_TYPES:
      return callRecordSlot(S, S->auxMethods->mdlSetDefaultPortDataTypes,
                            "Unexpected call to mdlSetDefaultPortDataTypes");
    case FLAG_DEFAULT_COMPLEXITY:
      return callRecordSlot(S, S->auxMethods->mdlSetDefaultPortComplexSignals,
                            "Unexpected call to mdlSetDefaultPortComplexSignals");
    default:  // 105, 106, 109, 110, 118, 124, 125, 129, 130 and everything outside 101..133
      return setErrorMessage(S, MSG_INVALID_FLAG);
  }
}

}  // namespace

// A negative numLeftArgs marks a method call. The argument arrays then carry something else:
// leftArgs[1] is the address of the block record and rightArgs[3] holds the flag, so the caller
// must supply at least four right-hand entries.
extern "C" void kobFunction(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                            const ArrayHandle rightArgs[]) {
  if (numLeftArgs >= 0) {
    runInitialisationCall(numLeftArgs, leftArgs, numRightArgs, rightArgs);
    return;
  }
  // A FLAG that is no number in the 32-bit range reads as 0, an invalid flag.
  const int32_t flag = readFlag(rightArgs[3]).value;
  // The handle is reinterpreted, not converted, so it must be the record's own address.
  BlockRecord* S = reinterpret_cast<BlockRecord*>(leftArgs[1]);
  dispatchMethod(S, flag);
}

// A callArg of 3 or -1, for example, reaches mdlComputeOutputs as 0.
int32_t outputTask(int32_t callArg) {
  return callArg == -2 ? -2 : 0;
}

// The finish flag calls this without a slot test, so the function must exist even though it has
// nothing to do.
void mdlFinish(BlockRecord* /*S*/) {}

// Storing the message is the whole effect; no next hit time is produced.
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
