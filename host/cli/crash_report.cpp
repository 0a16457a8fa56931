// The block's calls watched from outside: a wrapper entry records the flag
// being served, and the handlers of fatal signals and of exit read it. The
// handlers use nothing but write(2) and lock-free atomics.
#include "cli/crash_report.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "cli/exit_status.h"
#include "plenvask/qy.h"

namespace plenvask::cli {

namespace {

constexpr int NOT_IN_CALL = -1;

std::atomic<KobEntry> watchedEntry{nullptr};
std::atomic<int> servingFlag{NOT_IN_CALL};
std::atomic<long> reportedStep{0};
std::atomic<sim::LineSink*> reportedOutput{nullptr};

// Room for the handlers when the block overflowed the stack.
constexpr size_t ALTERNATE_STACK_SIZE = size_t{1} << 16;
alignas(16) char alternateStack[ALTERNATE_STACK_SIZE];

struct FatalSignal {
  int number;
  const char* name;
};
constexpr FatalSignal FATAL_SIGNALS[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"},
    {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"}, {SIGSYS, "SIGSYS"}};

// A message assembled without allocating.
struct Message {
  char text[256];
  size_t used = 0;
  void add(const char* part) {
    for (; *part != '\0' && used < sizeof text; ++part) text[used++] = *part;
  }
  void add(long value) {
    char digits[24];
    size_t count = 0;
    const bool negative = value < 0;
    unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : value;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
    if (negative) add("-");
    while (count > 0 && used < sizeof text) text[used++] = digits[--count];
  }
  void addCallPlace(int flag) {
    add(" while serving flag ");
    add(static_cast<long>(flag));
    const long step = reportedStep.load();
    if (step > 0) {
      add(" at step ");
      add(step);
    }
  }
  void writeToStandardError() const {
    size_t done = 0;
    while (done < used) {
      const ssize_t count = write(STDERR_FILENO, text + done, used - done);
      if (count <= 0) return;
      done += static_cast<size_t>(count);
    }
  }
};

void flushOutput() {
  sim::LineSink* output = reportedOutput.load();
  if (output != nullptr) output->flushFromSignal();
}

extern "C" void reportFatalSignal(int signal) {
  flushOutput();
  const char* name = "a fatal signal";
  for (const FatalSignal& fatal : FATAL_SIGNALS)
    if (fatal.number == signal) name = fatal.name;
  Message message;
  const int flag = servingFlag.load();
  message.add(flag == NOT_IN_CALL ? "plenvask-sim: crashed with "
                                  : "plenvask-sim: the block crashed with ");
  message.add(name);
  message.add(" (signal ");
  message.add(static_cast<long>(signal));
  message.add(")");
  if (flag != NOT_IN_CALL) message.addCallPlace(flag);
  message.add("\n");
  message.writeToStandardError();
  // The handler was reset on entry and the signal is not blocked: raising it
  // again ends the process with the signal's status.
  std::raise(signal);
}

extern "C" void reportExitDuringCall() {
  const int flag = servingFlag.load();
  if (flag == NOT_IN_CALL) return;
  flushOutput();
  Message message;
  message.add("plenvask-sim: error: the block ended the process");
  message.addCallPlace(flag);
  message.add("\n");
  message.writeToStandardError();
  _exit(EXIT_BLOCK_ERROR);
}

int flagOf(int32_t numRightArgs, const ArrayHandle rightArgs[]) {
  if (numRightArgs < 4 || rightArgs[3] == nullptr) return NOT_IN_CALL;
  const double* flag = qyGetPr(rightArgs[3]);
  if (flag == nullptr || !(flag[0] >= 0.0 && flag[0] < 1e9)) return NOT_IN_CALL;
  return static_cast<int>(flag[0]);
}

// Calls the block inside a call frame of its own, so that the flag is
// cleared also when the block raises an error; the error is then raised on
// to the caller's frame.
void watchedCall(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                 const ArrayHandle rightArgs[]) {
  servingFlag.store(flagOf(numRightArgs, rightArgs));
  char text[KOB_MAX_ERROR_TEXT];
  const int raised = kobCallEntry(watchedEntry.load(), numLeftArgs, leftArgs, numRightArgs,
                                  rightArgs, text, sizeof text);
  servingFlag.store(NOT_IN_CALL);
  if (raised != 0) kobErrMsgTxt(text);
}

}  // namespace

void installCrashReport() {
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = reportFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  for (const FatalSignal& fatal : FATAL_SIGNALS) sigaction(fatal.number, &action, nullptr);
  std::atexit(reportExitDuringCall);
  std::at_quick_exit(reportExitDuringCall);
}

KobEntry watchBlockCalls(KobEntry entry) {
  watchedEntry.store(entry);
  return watchedCall;
}

void setReportedStep(long step) {
  reportedStep.store(step);
}

void setReportedOutput(sim::LineSink* output) {
  reportedOutput.store(output);
}

}  // namespace plenvask::cli
