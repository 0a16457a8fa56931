// Elements of port signals and work vectors in their host data type, moved
// to and from doubles that hold them exactly.
#ifndef PLENVASK_SIM_SIGNAL_ELEMENTS_H
#define PLENVASK_SIM_SIGNAL_ELEMENTS_H

#include <cstddef>
#include <cstdint>

namespace plenvask::sim {

// Stores value, converted to dtype, as element index of data.
void storeElement(void* data, size_t index, int32_t dtype, double value);
// Element index of data, of type dtype, as a double.
double loadElement(const void* data, size_t index, int32_t dtype);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_SIGNAL_ELEMENTS_H
