// The plain loops as a user would write and build them: column by column,
// with the project's own flags.
#include "plain_loops.h"
#include "plain_peers.h"

namespace plain_loop {

PLAIN_LOOPS_INTERFACE(plain_loops::nonRunning)

}  // namespace plain_loop
