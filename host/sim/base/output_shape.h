// The output port as the host writes it: its dimensions, data type and
// complexity, and the names its elements have in tables and messages.
#ifndef PLENVASK_SIM_BASE_OUTPUT_SHAPE_H
#define PLENVASK_SIM_BASE_OUTPUT_SHAPE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/block_host.h"

namespace plenvask::sim {

// The output port as written.
struct OutputShape {
  kit::Dims dims = kit::Dims::vector(1);
  int32_t dataType = 0;  // a host data type id
  bool complex = false;
};

// The name of output element index (0-based, in element order): y1, y2, ...
// or, for a matrix output, y(1,1), y(2,1), ...
std::string outputElementName(const kit::Dims& dims, size_t element);
// The same of a data input's element: x1, x2, ... or x(1,1), x(2,1), ...
std::string inputElementName(const kit::Dims& dims, size_t element);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_OUTPUT_SHAPE_H
