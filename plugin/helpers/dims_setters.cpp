// The dynamic dimension template and the output shape setters.
#include "helpers/dims_setters.h"

#include "plenvask/host_constants.h"

// The setters copy this and overwrite all but the last field, which stays null.
const PortDimsDesc DYNAMIC_DIMENSION_TEMPLATE = {DYN_SIZED, DYN_SIZED, nullptr, nullptr};

namespace {
// The host's answer for desc, or 1 when the host has no output dimension service.
int32_t sendOutputDims(BlockRecord* S, int32_t port, const PortDimsDesc* desc) {
  HostSetPortDimsFn setDims = S->services->hostSetOutputDims;
  return setDims != nullptr ? setDims(S, port, desc) : 1;
}
}  // namespace

int32_t setOutputPortAsMatrix(BlockRecord* S, int32_t port, int32_t rows, int32_t cols) {
  PortDimsDesc desc = DYNAMIC_DIMENSION_TEMPLATE;
  // desc points at this local array, so the pointer is good only until the setter returns.
  const int32_t dims[2] = {rows, cols};
  desc.numDims = 2;
  desc.dims = dims;
  // An open side keeps the width open instead of entering the product. Otherwise 3 x 4 gives 12,
  // and the unsigned multiplication keeps an overflow from being undefined.
  desc.width =
      rows == DYN_SIZED || cols == DYN_SIZED
          ? DYN_SIZED
          : static_cast<int32_t>(static_cast<uint32_t>(rows) * static_cast<uint32_t>(cols));
  return sendOutputDims(S, port, &desc);
}

int32_t setOutputPortAsVector(BlockRecord* S, int32_t port, int32_t width) {
  PortDimsDesc desc = DYNAMIC_DIMENSION_TEMPLATE;
  desc.width = width;
  desc.numDims = 1;
  // The single dimension is the width itself, so the two cannot disagree.
  desc.dims = &desc.width;
  return sendOutputDims(S, port, &desc);
}

void setAllOutputDataTypes(BlockRecord* S, int32_t dtype) {
  for (int32_t i = 0; i < S->sizes.numOutputPorts; ++i) S->outputPorts[i].dataType = dtype;
}
