// A FLAG's first double as a 32-bit integer.
#include "entry/flag_reading.h"

FlagReading readFlag(const ArrayHandle flag) {
  const double* values = qyGetPr(flag);
  if (values == nullptr) return {false, false, 0};  // no doubles to read
  const double value = values[0];
  if (!(value > -2147483649.0 && value < 2147483648.0)) return {false, false, 0};
  const int32_t truncated = static_cast<int32_t>(value);
  return {true, static_cast<double>(truncated) == value, truncated};
}
