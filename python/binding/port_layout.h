// How one port's elements lie in the port's storage (column-major) and in a
// NumPy array of the port's shape (C order), and the copies between them.
#ifndef PLENVASK_BINDING_PORT_LAYOUT_H
#define PLENVASK_BINDING_PORT_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/block_host.h"

namespace plenvask::binding {

struct PortLayout {
  std::vector<size_t> shape;  // the array shape of one step: (W) or (R, C)
  size_t rows = 1, cols = 1;  // columns of a matrix are apart in C order
  size_t elementBytes = 8;    // one element: both parts when complex
  int32_t dataType = 0;       // host data type id
  bool complex = false;

  size_t elements() const { return rows * cols; }
  size_t stepBytes() const { return elements() * elementBytes; }
};

// The layout of a port with the given dimensions, type and complexity.
PortLayout portLayout(const kit::Dims& dims, int32_t dataType, bool complex);

// A step from C order into the port's column-major storage, and back.
void copyToPort(const PortLayout& layout, const std::byte* array, std::byte* port);
void copyFromPort(const PortLayout& layout, const std::byte* port, std::byte* array);

}  // namespace plenvask::binding

#endif  // PLENVASK_BINDING_PORT_LAYOUT_H
