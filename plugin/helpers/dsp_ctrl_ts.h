// Port-based sample times for a block whose input port 0 is the signal input,
// whose further inputs are control inputs, and whose outputs run at the signal
// input's rate.
#ifndef MELQUARVENT_HELPERS_DSP_CTRL_TS_H
#define MELQUARVENT_HELPERS_DSP_CTRL_TS_H

#include <cstdint>

#include "plenvask/block_record.h"

enum class PortSide { Input, Output };

void mdlSetInputPortSampleTime(BlockRecord* S, int32_t port, double sampleTime, double offsetTime);
void mdlSetOutputPortSampleTime(BlockRecord* S, int32_t port, double sampleTime, double offsetTime);
void setPortSampleTime(BlockRecord* S, PortSide side, int32_t port, double sampleTime,
                       double offsetTime);
void setRates(BlockRecord* S, PortSide side, int32_t port);
void setInheritedOutputRates(BlockRecord* S, double sampleTime, double offsetTime);
void mdlSetUpSampleTimes(BlockRecord* S);
bool allInputSampleTimesPositive(const BlockRecord* S);

#endif  // MELQUARVENT_HELPERS_DSP_CTRL_TS_H
