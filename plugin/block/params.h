// The block's three dialog parameters and how every method reads them.
#ifndef MELQUARVENT_BLOCK_PARAMS_H
#define MELQUARVENT_BLOCK_PARAMS_H

#include <cstdint>

#include "plenvask/block_record.h"
#include "plenvask/qy.h"

constexpr int32_t ARG_FCN = 0;         // 0 variance, 1 standard deviation
constexpr int32_t ARG_RUNNING = 1;     // 0 non-running, 1 running
constexpr int32_t ARG_RESET_PORT = 2;  // 1: a reset input in running mode
constexpr int32_t NUM_DIALOG_PARAMS = 3;

constexpr int32_t FCN_VARIANCE = 0;
constexpr int32_t FCN_STD_DEV = 1;

// The parameter's value: the first double of its array, read afresh.
inline double paramValue(const BlockRecord* S, int32_t index) {
  return qyGetPr(S->params[index])[0];
}
// ARG_FCN truncated toward zero.
inline int32_t fcnParam(const BlockRecord* S) {
  return static_cast<int32_t>(paramValue(S, ARG_FCN));
}
// ARG_RUNNING compared with 0.0: unequal means running.
inline bool isRunningParam(const BlockRecord* S) {
  return paramValue(S, ARG_RUNNING) != 0.0;
}
// ARG_RESET_PORT truncated toward zero, non-zero.
inline bool resetPortParam(const BlockRecord* S) {
  return static_cast<int32_t>(paramValue(S, ARG_RESET_PORT)) != 0;
}
// The block has a reset input: running mode with the reset flag set.
inline bool hasResetPort(const BlockRecord* S) {
  return isRunningParam(S) && resetPortParam(S);
}

#endif  // MELQUARVENT_BLOCK_PARAMS_H
