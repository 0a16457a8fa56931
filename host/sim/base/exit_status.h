// The exit statuses of the programs that run a simulation.
#ifndef PLENVASK_SIM_BASE_EXIT_STATUS_H
#define PLENVASK_SIM_BASE_EXIT_STATUS_H

namespace plenvask::sim {

constexpr int EXIT_OK = 0;
constexpr int EXIT_BLOCK_ERROR = 1;  // a refusal, an initialisation error, a simulation failure
constexpr int EXIT_USAGE = 2;   // a usage error, an unreadable file, a malformed line, no memory
constexpr int EXIT_WARNED = 3;  // a run that gave a warning, with --warnings-as-errors
constexpr int EXIT_SIGNAL_BASE = 128;  // plus the number of the signal that interrupted the run

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_EXIT_STATUS_H
