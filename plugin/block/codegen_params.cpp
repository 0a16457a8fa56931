// The block's code-generation parameters: its three dialog parameters as one
// settings section of the host's code-generation record.
#include <cstdint>

#include "block/block_methods.h"
#include "block/params.h"
#include "glue/dqe_writer.h"
#include "plenvask/host_constants.h"

namespace {

constexpr const char* YES = "Yes";
constexpr const char* NO = "No";

// The settings of the section: "Fcn", "isRunning" and "isRstPort".
constexpr int32_t SETTING_COUNT = 3;

const char* yesNo(bool condition) {
  return condition ? YES : NO;
}

}  // namespace

// Writes "Fcn" as one unsigned byte, "isRunning" and "isRstPort" as Yes/No
// texts; "isRstPort" is "Yes" exactly when the block has a reset input. A
// failure of the writer is left as the writer reported it.
void mdlDQE(BlockRecord* S) {
  const uint8_t fcn = static_cast<uint8_t>(fcnParam(S) & 0xFF);
  const void* const fcnValue = &fcn;
  const char* const isRstPort = yesNo(hasResetPort(S));
  const char* const isRunning = yesNo(isRunningParam(S));
  ssWriteDQEParamSettings(S, SETTING_COUNT,                                   //
                          SSWRITE_VALUE_TYPED, "Fcn", fcnValue, DTYPE_UINT8,  //
                          SSWRITE_VALUE_TEXT_ALT, "isRunning", isRunning,     //
                          SSWRITE_VALUE_TEXT_ALT, "isRstPort", isRstPort);
}
