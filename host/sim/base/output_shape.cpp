// The names of an output's and an input's elements.
#include "sim/base/output_shape.h"

namespace plenvask::sim {

namespace {

// Labels an element with a letter and its 1-based position, flat unless there are exactly two
// dimensions.
std::string elementName(char letter, const kit::Dims& dims, size_t element) {
  std::string name(1, letter);
  if (dims.numDims != 2) return name += std::to_string(element + 1);
  const size_t rows = static_cast<size_t>(dims.dims[0]);
  name += '(';
  // Elements run down the columns, so with 3 rows element 4 is (2,2); rows must not be 0.
  name += std::to_string(element % rows + 1);
  name += ',';
  name += std::to_string(element / rows + 1);
  return name += ')';
}

}  // namespace

std::string outputElementName(const kit::Dims& dims, size_t element) {
  return elementName('y', dims, element);
}

std::string inputElementName(const kit::Dims& dims, size_t element) {
  return elementName('x', dims, element);
}

}  // namespace plenvask::sim
