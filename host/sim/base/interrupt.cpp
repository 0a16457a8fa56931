// The interrupt flag: process-wide, as signals are.
#include "sim/base/interrupt.h"

#include <initializer_list>

namespace plenvask::sim {

namespace {

// A volatile sig_atomic_t can be written in a handler and read by the interrupted code without a
// torn value.
volatile std::sig_atomic_t receivedSignal = 0;
bool handlersAllowed = false;

// The handler does nothing but store the number, as few library calls are allowed inside a signal
// handler.
extern "C" void recordInterrupt(int signal) {
  receivedSignal = signal;
}

}  // namespace

void allowInterruptHandlers() {
  handlersAllowed = true;
}

void catchInterrupts() {
  if (!handlersAllowed) return;
  struct sigaction action {};
  action.sa_handler = recordInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

const volatile std::sig_atomic_t* interruptFlag() {
  return &receivedSignal;
}

int interruptSignal() {
  return receivedSignal;
}

}  // namespace plenvask::sim
