// Port and work-vector elements stored and loaded in their host data type.
#include "sim/base/signal_elements.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "plenvask/host_constants.h"

namespace plenvask::sim {

namespace {

// Moves signal elements between raw host memory and double, with the C++ type chosen from a data
// type code at run time. The element functions switch on that code and hand over to one template
// instance; the functions for a whole port loop over them, with shortcuts for single or double.
// The NaN search reads the port's memory directly, in vector blocks, and gives the count of parts
// when it finds none.
template <class T>
void store(void* data, size_t index, double value) {
  // The cast cuts a fraction towards zero, so 2.7 stored as int8_t gives 2. For an integer T the
  // caller must pass a value in its range, as C++ leaves the cast undefined otherwise, NaN
  // included.
  const T element = static_cast<T>(value);
  std::memcpy(static_cast<unsigned char*>(data) + index * sizeof(T), &element, sizeof(T));
}

template <class T>
double load(const void* data, size_t index) {
  // Copied bytewise through a local, so data needs neither the alignment nor the declared type of
  // T.
  T element;
  std::memcpy(&element, static_cast<const unsigned char*>(data) + index * sizeof(T), sizeof(T));
  return static_cast<double>(element);
}

// Sixteen bytes of parts compared at once (SSE2, or the target's own
// vectors), with four masks side by side.
typedef double DoubleLanes __attribute__((vector_size(16)));
typedef float FloatLanes __attribute__((vector_size(16)));

// Whole blocks of parts are looked at in vectors, and the part is then
// found one by one from its block on, as are the parts after the last
// whole block.
template <class Lanes, class T>
size_t firstNaNOf(const void* data, size_t count) {
  // For double that is 2 lanes and blocks of 64 parts, for float 4 lanes and blocks of 128.
  constexpr size_t LANES = sizeof(Lanes) / sizeof(T), BLOCK = 32 * LANES;
  using Mask = decltype(Lanes{} != Lanes{});
  const T* values = static_cast<const T*>(data);
  size_t start = 0;
  for (; start + BLOCK <= count; start += BLOCK) {
    Mask any[4] = {};
    // Four vectors a round make 8 rounds a block, so the reads end exactly at the block's end.
    for (size_t i = 0; i < BLOCK; i += 4 * LANES)
      for (size_t k = 0; k < 4; ++k) {
        Lanes lanes;
        std::memcpy(&lanes, values + start + i + k * LANES, sizeof lanes);
        // Only a NaN differs from itself; its lane turns nonzero and the OR keeps it so for the
        // rest of the block.
        any[k] |= lanes != lanes;
      }
    const Mask all = (any[0] | any[1]) | (any[2] | any[3]);
    bool found = false;
    for (size_t k = 0; k < LANES; ++k) found |= all[k] != 0;
    // Leaves start at the block that holds the NaN, so the loop below still returns the lowest
    // index.
    if (found) break;
  }
  // With 150 doubles and no NaN, start is 128 here and the last 22 are looked at singly.
  for (size_t i = start; i < count; ++i)
    if (values[i] != values[i]) return i;
  return count;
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
    // Takes DTYPE_DOUBLE and any code not listed above, at 8 bytes an element.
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
  // Checked before anything is written, so a refused step leaves the port as it was. A complex
  // port of 3 elements takes 6 parts.
  if (parts.size() != port.parts())
    throw std::invalid_argument("step " + std::to_string(step) + ": the data input takes " +
                                std::to_string(port.parts()) + " parts, the step has " +
                                std::to_string(parts.size()));
  if (port.dataType == DTYPE_DOUBLE)
    std::memcpy(port.data, parts.data(), parts.size() * sizeof(double));
  else
    for (size_t i = 0; i < parts.size(); ++i) storeElement(port.data, i, port.dataType, parts[i]);
}

size_t firstNaNPart(const PortSignal& port) {
  if (port.dataType == DTYPE_DOUBLE)
    return firstNaNOf<DoubleLanes, double>(port.data, port.parts());
  if (port.dataType == DTYPE_SINGLE) return firstNaNOf<FloatLanes, float>(port.data, port.parts());
  // Integer and boolean elements cannot hold a NaN, so the answer needs no look at the data.
  return port.parts();
}

}  // namespace plenvask::sim
