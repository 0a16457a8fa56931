// The reference: the plain loops of plain_loops.h, built as scalar code
// (tests/support/CMakeLists.txt turns auto-vectorisation off for this file),
// so that the yardstick stays scalar whatever the optimisation level.
#include "stats_reference.h"

#include "plain_loops.h"

namespace stats_reference {

PLAIN_LOOPS_INTERFACE(plain_loops::nonRunning)

}  // namespace stats_reference
