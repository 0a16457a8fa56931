// The names of an output's elements.
#include "sim/base/output_shape.h"

namespace plenvask::sim {

std::string outputElementName(const kit::Dims& dims, size_t element) {
  std::string name = "y";
  if (dims.numDims != 2) return name += std::to_string(element + 1);
  const size_t rows = static_cast<size_t>(dims.dims[0]);
  name += '(';
  name += std::to_string(element % rows + 1);
  name += ',';
  name += std::to_string(element / rows + 1);
  return name += ')';
}

}  // namespace plenvask::sim
