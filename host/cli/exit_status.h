// plenvask-sim's exit statuses.
#ifndef PLENVASK_CLI_EXIT_STATUS_H
#define PLENVASK_CLI_EXIT_STATUS_H

namespace plenvask::cli {

constexpr int EXIT_OK = 0;
constexpr int EXIT_BLOCK_ERROR = 1;  // a refusal, an initialisation error, a simulation failure
constexpr int EXIT_USAGE = 2;  // a usage error, an unreadable file, a malformed line, no memory
constexpr int EXIT_SIGNAL_BASE = 128;  // plus the number of the signal that interrupted the run

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_EXIT_STATUS_H
