// SIGINT, SIGTERM and SIGHUP as a request to stop after the current step.
#ifndef PLENVASK_SIM_BASE_INTERRUPT_H
#define PLENVASK_SIM_BASE_INTERRUPT_H

#include <csignal>

namespace plenvask::sim {

// Lets catchInterrupts install the handlers: the program's own process
// asks for it, a process that runs the program as a library does not.
void allowInterruptHandlers();

// Installs the handlers once allowed, without SA_RESTART so that a blocked
// read returns.
void catchInterrupts();

// The flag the handlers set: the number of the last signal received, 0
// before any.
const volatile std::sig_atomic_t* interruptFlag();

// The signal that asked the program to stop; 0 when none did.
int interruptSignal();

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_INTERRUPT_H
