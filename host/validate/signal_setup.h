// The signal the checks that step a block feed it with: the data input's
// shape and type, and each step's values.
#ifndef PLENVASK_VALIDATE_SIGNAL_SETUP_H
#define PLENVASK_VALIDATE_SIGNAL_SETUP_H

#include <cstdint>
#include <vector>

#include "kit/block_host.h"
#include "sim/input/data_source.h"

namespace plenvask::validate {

struct SignalSetup {
  kit::Dims dims = kit::Dims::matrix(4, 3);
  bool frames = false;
  bool complex = false;
  int32_t dataType = DTYPE_DOUBLE;
  std::vector<std::vector<double>> steps;  // each step's parts (pairs when complex)
  std::vector<double> resets;              // the reset (second) input's value at each step
};

// Every how many steps the reset input is non-zero.
constexpr size_t RESET_PERIOD = 8;

// steps steps of random values from seed: quarters between -10 and 10, which
// every floating type holds exactly.
void fillRandomSteps(SignalSetup& setup, uint64_t seed, size_t steps);
// The steps of a data input opened through the input formats, at most
// maxSteps. Throws sim::InputError for malformed input.
void readSignalSteps(SignalSetup& setup, sim::DataSource& source, size_t maxSteps);

// The same signal with its steps in reverse order: a second, different feed.
SignalSetup reversed(const SignalSetup& setup);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_SIGNAL_SETUP_H
