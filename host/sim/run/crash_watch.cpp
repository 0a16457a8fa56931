// The block's calls watched: the watch records the flag being served, and
// the handlers of fatal signals and of exit read it. The handlers use
// nothing but write(2) and lock-free atomics.
#include "sim/run/crash_watch.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace plenvask::sim {

std::atomic<long> watched::reportedStep{0};

namespace {

using watched::reportedStep;

constexpr int NOT_IN_CALL = -1;
constexpr int EXIT_BLOCK_ERROR = 1;

// The program's name in the reports, set once before any handler runs.
char programName[64] = "plenvask";
bool reportsInstalled = false;
std::atomic<int> servingFlag{NOT_IN_CALL};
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
  message.add(programName);
  message.add(flag == NOT_IN_CALL ? ": crashed with " : ": the block crashed with ");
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
  message.add(programName);
  message.add(": error: the block ended the process");
  message.addCallPlace(flag);
  message.add("\n");
  message.writeToStandardError();
  _exit(EXIT_BLOCK_ERROR);
}

// The watched values are read only by signal and exit handlers on the
// thread that stores them: a store needs no ordering beyond the compiler's,
// which a signal fence gives, and costs no more than a plain store.
template <class T, class V>
void storeForHandlers(std::atomic<T>& watched, V value) {
  watched.store(value, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Records the flag of every call; a flag that is no small whole number is
// none the reports could name.
class FlagWatch : public kit::CallWatch {
 public:
  void before(double flag) noexcept override {
    storeForHandlers(servingFlag, flag >= 0.0 && flag < 1e9 ? static_cast<int>(flag) : NOT_IN_CALL);
  }
  void after(double) noexcept override { storeForHandlers(servingFlag, NOT_IN_CALL); }
};

}  // namespace

void installCrashReport(const char* program) {
  std::strncpy(programName, program, sizeof programName - 1);
  reportsInstalled = true;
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

kit::CallWatch& crashWatch() {
  static FlagWatch watch;
  return watch;
}

kit::CallWatch* reportingCrashWatch() {
  return reportsInstalled ? &crashWatch() : nullptr;
}

void setReportedOutput(sim::LineSink* output) {
  storeForHandlers(reportedOutput, output);
}

}  // namespace plenvask::sim
