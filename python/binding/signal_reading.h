// Signal and reset files read by the simulation host's own readers, for the
// plotting command: the same formats and messages as plenvask-sim's.
#ifndef PLENVASK_BINDING_SIGNAL_READING_H
#define PLENVASK_BINDING_SIGNAL_READING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plenvask::binding {

// Every step of a data input file ("-": standard input).
struct SignalSteps {
  size_t width = 0;           // elements per step
  std::vector<double> parts;  // steps * width values, (re, im) pairs when complex
  size_t steps = 0;
};

// width 0: the first data line sets it. At most maxSteps steps when given
// (0: all). Throws sim::InputError naming the file (and line).
SignalSteps readSignalFile(const std::string& path, size_t width, bool complex, int32_t dataType,
                           size_t maxSteps);

// The reset file's values for steps 1 to steps, each exactly held in a double.
std::vector<double> readResetFile(const std::string& path, size_t steps, int32_t dataType);

}  // namespace plenvask::binding

#endif  // PLENVASK_BINDING_SIGNAL_READING_H
