// Port layouts and the copies of one step between C order and column-major.
#include "binding/port_layout.h"

#include <cstring>

namespace plenvask::binding {

namespace {

// Element (k, j) is k * cols + j in C order and j * rows + k in the port.
template <size_t BYTES>
void transpose(const std::byte* from, std::byte* to, size_t fromRows, size_t fromCols) {
  // In a 2 x 3 step, element (0, 1) moves from slot 0 * 3 + 1 = 1 to slot 1 * 2 + 0 = 2. The copy
  // goes through memcpy, so neither buffer needs to be aligned for the element type.
  for (size_t k = 0; k < fromRows; ++k)
    for (size_t j = 0; j < fromCols; ++j)
      std::memcpy(to + (j * fromRows + k) * BYTES, from + (k * fromCols + j) * BYTES, BYTES);
}

void transposeElements(const std::byte* from, std::byte* to, size_t fromRows, size_t fromCols,
                       size_t bytes) {
  // The common element sizes get a loop whose byte count is fixed at compile time; other sizes,
  // such as 1 or 2 bytes, take the same loop with the count known at run time.
  switch (bytes) {
    case 4:
      return transpose<4>(from, to, fromRows, fromCols);
    case 8:
      return transpose<8>(from, to, fromRows, fromCols);
    case 16:
      return transpose<16>(from, to, fromRows, fromCols);
    default:
      for (size_t k = 0; k < fromRows; ++k)
        for (size_t j = 0; j < fromCols; ++j)
          std::memcpy(to + (j * fromRows + k) * bytes, from + (k * fromCols + j) * bytes, bytes);
  }
}

}  // namespace

PortLayout portLayout(const kit::Dims& dims, int32_t dataType, bool complex) {
  PortLayout layout;
  layout.dataType = dataType;
  layout.complex = complex;
  layout.elementBytes = kit::dataTypeSize(dataType) * (complex ? 2 : 1);
  // Without two sizes the port is a vector: rows keeps its default of 1 and the shape has a single
  // entry, so a width of 5 gives (5) and not (1, 5).
  if (dims.numDims >= 2 && dims.dims.size() >= 2) {
    layout.rows = static_cast<size_t>(dims.dims[0]);
    layout.cols = static_cast<size_t>(dims.dims[1]);
    layout.shape = {layout.rows, layout.cols};
  } else {
    layout.cols = static_cast<size_t>(dims.width);
    layout.shape = {layout.cols};
  }
  return layout;
}

void copyToPort(const PortLayout& layout, const std::byte* array, std::byte* port) {
  // With a single row or column both orders put the elements in the same sequence, so one block
  // copy does.
  if (layout.rows == 1 || layout.cols == 1)
    std::memcpy(port, array, layout.stepBytes());
  else
    transposeElements(array, port, layout.rows, layout.cols, layout.elementBytes);
}

void copyFromPort(const PortLayout& layout, const std::byte* port, std::byte* array) {
  // Column-major storage of rows x cols reads as C order of cols x rows, so passing the counts
  // swapped makes the same transpose undo copyToPort.
  if (layout.rows == 1 || layout.cols == 1)
    std::memcpy(array, port, layout.stepBytes());
  else
    transposeElements(port, array, layout.cols, layout.rows, layout.elementBytes);
}

}  // namespace plenvask::binding
