// The failures a simulation run can end with, by the exit status they lead to.
#ifndef PLENVASK_SIM_BASE_ERRORS_H
#define PLENVASK_SIM_BASE_ERRORS_H

#include <stdexcept>
#include <string>

namespace plenvask::sim {

// The block refused something, the initialisation call raised an error, or
// the block left the simulation unable to go on. The text is the block's own
// where the block gave one.
class SimulationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run was asked for the wrong thing: options that do not fit together or
// do not fit the block.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be read or written, or a line of a signal file is
// malformed; the text names the file (and line).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The host could not get the memory the run needs; the text says what it
// tried to allocate.
class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_ERRORS_H
