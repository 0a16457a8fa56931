// The reset test on the first element of the reset input, in its own type.
#include "block/reset_input.h"

#include <cstdint>

#include "plenvask/host_constants.h"

namespace {
template <class T>
bool firstElementNonZero(const void* signal) {
  return *static_cast<const T*>(signal) != T(0);
}
}  // namespace

bool isResetRequested(const InputPortRecord& resetPort) {
  const void* signal = resetPort.signal;
  switch (resetPort.dataType) {
    case DTYPE_DOUBLE:
      return firstElementNonZero<double>(signal);
    case DTYPE_SINGLE:
      return firstElementNonZero<float>(signal);
    case DTYPE_INT8:
      return firstElementNonZero<int8_t>(signal);
    case DTYPE_UINT8:
    case DTYPE_BOOLEAN:  // one byte, anything but 0 is true
      return firstElementNonZero<uint8_t>(signal);
    case DTYPE_INT16:
      return firstElementNonZero<int16_t>(signal);
    case DTYPE_UINT16:
      return firstElementNonZero<uint16_t>(signal);
    case DTYPE_INT32:
      return firstElementNonZero<int32_t>(signal);
    case DTYPE_UINT32:
      return firstElementNonZero<uint32_t>(signal);
    default:
      return false;
  }
}
