// Port and work-vector elements stored and loaded in their host data type.
#include "sim/base/signal_elements.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "plenvask/host_constants.h"

namespace plenvask::sim {

namespace {

template <class T>
void store(void* data, size_t index, double value) {
  const T element = static_cast<T>(value);
  std::memcpy(static_cast<unsigned char*>(data) + index * sizeof(T), &element, sizeof(T));
}

template <class T>
double load(const void* data, size_t index) {
  T element;
  std::memcpy(&element, static_cast<const unsigned char*>(data) + index * sizeof(T), sizeof(T));
  return static_cast<double>(element);
}

}  // namespace

void storeElement(void* data, size_t index, int32_t dtype, double value) {
  switch (dtype) {
    case DTYPE_SINGLE:
      return store<float>(data, index, value);
    case DTYPE_INT8:
      return store<int8_t>(data, index, value);
    case DTYPE_UINT8:
    case DTYPE_BOOLEAN:
      return store<uint8_t>(data, index, value);
    case DTYPE_INT16:
      return store<int16_t>(data, index, value);
    case DTYPE_UINT16:
      return store<uint16_t>(data, index, value);
    case DTYPE_INT32:
      return store<int32_t>(data, index, value);
    case DTYPE_UINT32:
      return store<uint32_t>(data, index, value);
    default:
      return store<double>(data, index, value);
  }
}

double loadElement(const void* data, size_t index, int32_t dtype) {
  switch (dtype) {
    case DTYPE_SINGLE:
      return load<float>(data, index);
    case DTYPE_INT8:
      return load<int8_t>(data, index);
    case DTYPE_UINT8:
    case DTYPE_BOOLEAN:
      return load<uint8_t>(data, index);
    case DTYPE_INT16:
      return load<int16_t>(data, index);
    case DTYPE_UINT16:
      return load<uint16_t>(data, index);
    case DTYPE_INT32:
      return load<int32_t>(data, index);
    case DTYPE_UINT32:
      return load<uint32_t>(data, index);
    default:
      return load<double>(data, index);
  }
}

void loadParts(const PortSignal& port, double* into) {
  const size_t parts = port.parts();
  if (port.dataType == DTYPE_SINGLE) {
    const auto* from = static_cast<const float*>(port.data);
    for (size_t i = 0; i < parts; ++i) into[i] = static_cast<double>(from[i]);
  } else {
    for (size_t i = 0; i < parts; ++i) into[i] = loadElement(port.data, i, port.dataType);
  }
}

void storeStep(const PortSignal& port, const std::vector<double>& parts, long step) {
  if (parts.size() != port.parts())
    throw std::invalid_argument("step " + std::to_string(step) + ": the data input takes " +
                                std::to_string(port.parts()) + " parts, the step has " +
                                std::to_string(parts.size()));
  if (port.dataType == DTYPE_DOUBLE)
    std::memcpy(port.data, parts.data(), parts.size() * sizeof(double));
  else
    for (size_t i = 0; i < parts.size(); ++i) storeElement(port.data, i, port.dataType, parts[i]);
}

}  // namespace plenvask::sim
