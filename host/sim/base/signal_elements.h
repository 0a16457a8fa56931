// Elements of port signals and work vectors in their host data type, moved
// to and from doubles that hold them exactly.
#ifndef PLENVASK_SIM_BASE_SIGNAL_ELEMENTS_H
#define PLENVASK_SIM_BASE_SIGNAL_ELEMENTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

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

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_SIGNAL_ELEMENTS_H
