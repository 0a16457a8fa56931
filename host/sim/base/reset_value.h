// A reset input's value in its host data type: what every front end checks
// a reset value against, from a file or from Python.
#ifndef PLENVASK_SIM_BASE_RESET_VALUE_H
#define PLENVASK_SIM_BASE_RESET_VALUE_H

#include <cstdint>
#include <optional>

namespace plenvask::sim {

// value as the reset input of dtype holds it: rounded once to a floating
// type, or range checked for an integer type (boolean is 0 or 1); nullopt
// when dtype cannot hold it, which includes a value that is not 0 but that
// single precision rounds to 0, whose reset would be lost.
std::optional<double> resetValueInType(int64_t value, int32_t dtype);
std::optional<double> resetValueInType(uint64_t value, int32_t dtype);
std::optional<double> resetValueInType(double value, int32_t dtype);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_RESET_VALUE_H
