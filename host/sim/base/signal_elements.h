// Elements of port signals and work vectors in their host data type, moved
// to and from doubles that hold them exactly.
#ifndef PLENVASK_SIM_BASE_SIGNAL_ELEMENTS_H
#define PLENVASK_SIM_BASE_SIGNAL_ELEMENTS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plenvask/host_constants.h"

namespace plenvask::sim {

// Stores value, converted to dtype, as element index of data.
void storeElement(void* data, size_t index, int32_t dtype, double value);
// Element index of data, of type dtype, as a double.
double loadElement(const void* data, size_t index, int32_t dtype);

// A port's signal as the host allocated it: elements of one host data type,
// (re, im) pairs when complex.
struct PortSignal {
  void* data = nullptr;
  size_t elements = 0;
  int32_t dataType = 0;
  bool complex = false;

  size_t parts() const { return elements * (complex ? 2 : 1); }
  // Part index (re, im, re, ... when complex) as a double.
  double part(size_t index) const { return loadElement(data, index, dataType); }
};

// Consecutive steps of a port's signal: step i's at port.data plus i times
// stepBytes, each laid out as the port holds it (column-major) or, where
// cOrder, a matrix's elements in C order of its rows and columns.
struct PortSteps {
  PortSignal port;
  size_t stepBytes = 0;
  bool cOrder = false;
};

// Every part of the port's signal as doubles, into into (port.parts() of
// them).
void loadParts(const PortSignal& port, double* into);

// Writes one step's parts into the port, every part of it; a step of
// another count of parts is a fault of the host's (std::invalid_argument).
void storeStep(const PortSignal& port, const std::vector<double>& parts, long step);

// The first part of the port's signal that is a NaN (of a double or single
// port); port.parts() when none is, and for the other types.
size_t firstNaNPart(const PortSignal& port);

// Whether the port holds a NaN: a port of one real element is looked at
// where it is, for the loops of one-sample steps; others by firstNaNPart.
inline bool holdsNaN(const PortSignal& port) {
  if (port.elements != 1 || port.complex) return firstNaNPart(port) != port.parts();
  if (port.dataType == DTYPE_DOUBLE) {
    double value;
    std::memcpy(&value, port.data, sizeof value);
    return value != value;
  }
  if (port.dataType == DTYPE_SINGLE) {
    float value;
    std::memcpy(&value, port.data, sizeof value);
    return value != value;
  }
  return false;
}

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_SIGNAL_ELEMENTS_H
