// Copies of code-generation setting values, read in their data type while
// the writer service runs.
#include "kit/setting_value.h"

#include <cstring>

#include "plenvask/codegen_kinds.h"
#include "plenvask/host_constants.h"

namespace plenvask::kit {

namespace {

// Turns a setting's raw value into strings or doubles that outlive the writer call.
// copySettingValue notes the type facts, checks the shape, then lets the kind choose the layout:
// text, a list of strings, interleaved numbers or split real and imaginary arrays. The numeric
// paths go through readElement, which picks the C++ type for a data type id and converts each
// element to double.
template <class T>
double elementAsDouble(const unsigned char* bytes, int64_t index) {
  T element;
  // memcpy reads the element whatever the alignment of the bytes.
  std::memcpy(&element, bytes + index * static_cast<int64_t>(sizeof(T)), sizeof(T));
  return static_cast<double>(element);
}

double readElement(int32_t type, const void* data, int64_t index) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  switch (type) {
    case DTYPE_SINGLE:
      return elementAsDouble<float>(bytes, index);
    case DTYPE_INT8:
      return elementAsDouble<int8_t>(bytes, index);
    case DTYPE_UINT8:
    case DTYPE_BOOLEAN:
      return elementAsDouble<uint8_t>(bytes, index);
    case DTYPE_INT16:
      return elementAsDouble<int16_t>(bytes, index);
    case DTYPE_UINT16:
      return elementAsDouble<uint16_t>(bytes, index);
    case DTYPE_INT32:
      return elementAsDouble<int32_t>(bytes, index);
    case DTYPE_UINT32:
      return elementAsDouble<uint32_t>(bytes, index);
    // DTYPE_DOUBLE has no case of its own and is read here.
    default:
      return elementAsDouble<double>(bytes, index);
  }
}

// Interleaved (real, imaginary) pairs when complex, else plain elements.
void copyElements(SettingValue& copy, const void* data, int32_t type, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    if (copy.complex) {
      // Element i of a complex value sits at 2i and 2i + 1, so element 1 is read from positions 2
      // and 3.
      copy.real.push_back(readElement(type, data, 2 * i));
      copy.imag.push_back(readElement(type, data, 2 * i + 1));
    } else {
      copy.real.push_back(readElement(type, data, i));
    }
  }
}

// A null imagParts leaves imag empty even though complex is set, so readers must check the size of
// imag before indexing it.
void copySplitElements(SettingValue& copy, const SplitValue& split, int32_t type, int64_t count) {
  if (split.realParts == nullptr) return;
  for (int64_t i = 0; i < count; ++i) {
    copy.real.push_back(readElement(type, split.realParts, i));
    if (copy.complex && split.imagParts != nullptr)
      copy.imag.push_back(readElement(type, split.imagParts, i));
  }
}

}  // namespace

SettingValue copySettingValue(int32_t kind, const void* value, int32_t dataTypeWord, int32_t rows,
                              int32_t cols) {
  SettingValue copy;
  copy.complex = (dataTypeWord & COMPLEX_TYPE_BIT) != 0;
  copy.elementType = dataTypeWord & ~COMPLEX_TYPE_BIT;
  // Relies on the numbering of the kinds: the typed and split ones come last.
  copy.typed = kind >= SSWRITE_VALUE_TYPED;
  // Widened before multiplying, as 65536 x 65536 would overflow 32 bits and slip past the limit
  // below.
  const int64_t count = static_cast<int64_t>(rows) * cols;
  // The type facts are already set, so a value turned away here still reports its type and
  // complexity. The shape check holds for texts too.
  if (value == nullptr || rows < 0 || cols < 0 || count > MAX_COPIED_ELEMENTS) return copy;
  switch (kind) {
    case SSWRITE_VALUE_TEXT:
    case SSWRITE_VALUE_TEXT_ALT:
      copy.texts.emplace_back(static_cast<const char*>(value));
      break;
    case SSWRITE_VALUE_LIST:
      for (int64_t i = 0; i < count; ++i) {
        const char* item = static_cast<const char* const*>(value)[i];
        // A null item becomes an empty string, which keeps the later items at their positions.
        copy.texts.emplace_back(item != nullptr ? item : "");
      }
      break;
    case SSWRITE_VALUE_DOUBLE:
    case SSWRITE_VALUE_DOUBLE_VECTOR:
    case SSWRITE_VALUE_DOUBLE_MATRIX:
      copyElements(copy, value, DTYPE_DOUBLE, count);
      break;
    case SSWRITE_VALUE_TYPED:
    case SSWRITE_VALUE_TYPED_VECTOR:
    case SSWRITE_VALUE_TYPED_MATRIX:
      copyElements(copy, value, copy.elementType, count);
      break;
    case SSWRITE_VALUE_SPLIT_VECTOR:
    case SSWRITE_VALUE_SPLIT_MATRIX:
      copySplitElements(copy, *static_cast<const SplitValue*>(value), copy.elementType, count);
      break;
    default:
      break;
  }
  return copy;
}

}  // namespace plenvask::kit
