// What the program says when the block ends the process during a call: a
// crash (a fatal signal) or a call of exit. The complete output lines are
// written first.
#ifndef PLENVASK_CLI_CRASH_REPORT_H
#define PLENVASK_CLI_CRASH_REPORT_H

#include "plenvask/kob.h"
#include "sim/line_sink.h"

namespace plenvask::cli {

// Installs the handlers of fatal signals and of exit, for the program's
// process only. A crash during a block call is reported with the signal, the
// flag and the step, and the process then dies of the signal; an exit during
// a call is reported and ends the process with status EXIT_BLOCK_ERROR.
void installCrashReport();

// Returns an entry that calls entry and records the flag it serves. One
// block per process.
KobEntry watchBlockCalls(KobEntry entry);

// The step (1-based) whose output call is made next; 0 outside steps.
void setReportedStep(long step);
// The output whose complete lines are written before the process ends;
// null for none.
void setReportedOutput(sim::LineSink* output);

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_CRASH_REPORT_H
