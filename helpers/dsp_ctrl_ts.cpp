// Placeholder: the port sample-time logic has not landed yet.
#include "dsp_ctrl_ts.h"

void mdlSetInputPortSampleTime(BlockRecord*, int32_t, double, double) {}
void mdlSetOutputPortSampleTime(BlockRecord*, int32_t, double, double) {}
void mdlSetUpSampleTimes(BlockRecord*) {}
