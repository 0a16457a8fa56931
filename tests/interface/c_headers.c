/* The platform interface compiled as C: every header, and a record filled
 * the way a C host or a C block would fill it. */
#include "plenvask/block_record.h"
#include "plenvask/codegen_kinds.h"
#include "plenvask/frame_data.h"
#include "plenvask/host_constants.h"
#include "plenvask/host_flags.h"
#include "plenvask/host_services.h"
#include "plenvask/kob.h"
#include "plenvask/method_slots.h"
#include "plenvask/plugin_entry.h"
#include "plenvask/port_dims.h"
#include "plenvask/qy.h"

static void noMethod(BlockRecord* S) {
  (void)S;
}

int main(void) {
  InputPortRecord input = {0};
  AuxMethodTable aux = {0};
  BlockRecord record = {0};
  SplitValue split = {0, 0};
  const int32_t word = DTYPE_INT16 | COMPLEX_TYPE_BIT;
  input.sampleTime = INHERITED_ST;
  setInputFrameData(&input, FRAMES_INHERITED);
  record.inputPorts = &input;
  record.auxMethods = &aux;
  record.rootRecord = &record;
  record.mdlFinish = noMethod;
  record.sizes.portFlags = PORT_FLAG_DIMS_METHODS;
  record.sizes.version = BLOCK_RECORD_VERSION;
  (void)split;
  if (inputFrameData(&input) != FRAMES_INHERITED) return 1;
  if (word != 0x10004 || FLAG_LAST - FLAG_FIRST != 32) return 1;
  return record.mdlFinish == noMethod ? 0 : 1;
}
