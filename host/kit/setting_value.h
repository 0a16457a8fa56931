// A copy of a code-generation setting's value, taken while the writer service
// runs (the pointers it receives are valid only during the call).
#ifndef PLENVASK_KIT_SETTING_VALUE_H
#define PLENVASK_KIT_SETTING_VALUE_H

#include <cstdint>
#include <string>
#include <vector>

namespace plenvask::kit {

struct SettingValue {
  std::vector<std::string> texts;  // kinds 0 and 1: one text; kind 2: the list's items
  std::vector<double> real;        // numeric kinds: each element in its type, as a double
  std::vector<double> imag;        // complex numeric values: the imaginary parts
  bool complex = false;
  bool typed = false;       // kinds 6 to 10: elements of the data type word's type
  int32_t elementType = 0;  // the data type word without COMPLEX_TYPE_BIT
};

// Largest element count copied from a value; larger values keep no elements.
constexpr int64_t MAX_COPIED_ELEMENTS = 1 << 20;

// Copies the value of a setting of kind with the given data type word and
// shape. A null value, a negative shape or an unknown kind gives an empty copy.
SettingValue copySettingValue(int32_t kind, const void* value, int32_t dataTypeWord, int32_t rows,
                              int32_t cols);

}  // namespace plenvask::kit

#endif  // PLENVASK_KIT_SETTING_VALUE_H
