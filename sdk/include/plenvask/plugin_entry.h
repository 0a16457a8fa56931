/* The one function a plug-in library exports, as the host calls it.
 *
 * numLeftArgs >= 0: the initialisation call, once per block instance before
 * any method call. rightArgs[1] is a 2-row real array holding the record's
 * address and BLOCK_RECORD_VERSION as doubles (or anything else for a direct
 * call without a record), rightArgs[3] the FLAG 0; the plug-in answers with
 * its sizes vector in leftArgs[0]. A failure is raised with kobErrMsgTxt.
 *
 * numLeftArgs < 0: a method call. leftArgs[1] is the BlockRecord pointer
 * itself (not an array), rightArgs[3] the FLAG of host_flags.h; the call
 * arguments are in the record (method_slots.h). A failure is reported in
 * errorMessage; the call returns normally.
 *
 * The host calls it on one thread, one call at a time, and opens a qy memory
 * scope around every call. */
#ifndef PLENVASK_PLUGIN_ENTRY_H
#define PLENVASK_PLUGIN_ENTRY_H

#include <stdint.h>

#include "plenvask/c_compat.h"
#include "plenvask/qy.h"

#define PLENVASK_EXPORT __attribute__((visibility("default")))

PLENVASK_EXTERN_C_BEGIN

PLENVASK_EXPORT void kobFunction(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                                 const ArrayHandle rightArgs[]);

PLENVASK_EXTERN_C_END

#endif /* PLENVASK_PLUGIN_ENTRY_H */
