// What a program says when the block ends the process during a call: a
// crash (a fatal signal) or a call of exit. The complete output lines are
// written first.
#ifndef PLENVASK_SIM_RUN_CRASH_WATCH_H
#define PLENVASK_SIM_RUN_CRASH_WATCH_H

#include <atomic>

#include "kit/call_watch.h"
#include "sim/output/line_sink.h"

namespace plenvask::sim {

// Installs the handlers of fatal signals and of exit, for a program's own
// process only (program: its name in the reports). A crash during a block
// call is reported with the signal, the flag and the step, and the process
// then dies of the signal; an exit during a call is reported and ends the
// process with status 1.
void installCrashReport(const char* program);

// The watch that records the flag being served, for the reports; every
// session's host carries it once the reports are installed. Calls of one
// block at a time per process.
kit::CallWatch& crashWatch();
// The watch, or null in a process whose crash reports are not installed (a
// Python session): there nothing would read what it records.
kit::CallWatch* reportingCrashWatch();

namespace watched {
extern std::atomic<long> reportedStep;
}  // namespace watched

// The step (1-based) whose output call is made next; 0 outside steps. Read
// only by the handlers on the thread that stores it: a relaxed store and a
// signal fence, as cheap as a plain store, made inline at every step.
inline void setReportedStep(long step) {
  watched::reportedStep.store(step, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}
// The output whose complete lines are written before the process ends;
// null for none.
void setReportedOutput(sim::LineSink* output);

// The output whose complete lines a crash or an exit of the block writes,
// for as long as it lives.
class ReportedOutput {
 public:
  explicit ReportedOutput(LineSink* output) { setReportedOutput(output); }
  ReportedOutput(const ReportedOutput&) = delete;
  ReportedOutput& operator=(const ReportedOutput&) = delete;
  ~ReportedOutput() { setReportedOutput(nullptr); }
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_RUN_CRASH_WATCH_H
