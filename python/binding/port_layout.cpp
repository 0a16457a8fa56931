// Port layouts, and the copies of one step between C order and column-major
// (the host's tiled transpose).
#include "binding/port_layout.h"

#include "sim/base/layout_copy.h"

namespace plenvask::binding {

PortLayout portLayout(const kit::Dims& dims, int32_t dataType, bool complex) {
  PortLayout layout;
  layout.dataType = dataType;
  layout.complex = complex;
  // A complex element counts as one unit of both parts, so the transpose moves them together: 16
  // bytes for a complex double.
  layout.elementBytes = kit::dataTypeSize(dataType) * (complex ? 2 : 1);
  // Both counts are checked before dims[1] is read.
  if (dims.numDims >= 2 && dims.dims.size() >= 2) {
    layout.rows = static_cast<size_t>(dims.dims[0]);
    layout.cols = static_cast<size_t>(dims.dims[1]);
    layout.shape = {layout.rows, layout.cols};
  } else {
    // rows keeps its default of 1, so a port of width 4 is one row of 4 columns, where C order and
    // column-major are the same.
    layout.cols = static_cast<size_t>(dims.width);
    layout.shape = {layout.cols};
  }
  return layout;
}

void copyToPort(const PortLayout& layout, const std::byte* array, std::byte* port) {
  // The source comes first in both copies.
  sim::copyToColumnMajor(array, port, layout.rows, layout.cols, layout.elementBytes);
}

void copyFromPort(const PortLayout& layout, const std::byte* port, std::byte* array) {
  sim::copyFromColumnMajor(port, array, layout.rows, layout.cols, layout.elementBytes);
}

}  // namespace plenvask::binding
