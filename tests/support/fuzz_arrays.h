// Host arrays drawn from the fuzz input: every class, shape, complexity and
// sparsity, holding any bit pattern, with a bias toward 1 x 1 real doubles
// holding 0 or 1 (the values where the plug-in's rules turn).
#ifndef MELQUARVENT_TESTS_SUPPORT_FUZZ_ARRAYS_H
#define MELQUARVENT_TESTS_SUPPORT_FUZZ_ARRAYS_H

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "kit/host_arrays.h"
#include "plenvask/qy.h"

namespace fuzzsupport {

inline void fillBytes(Input& in, void* data, size_t bytes) {
  if (data == nullptr) return;
  auto* out = static_cast<uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i) out[i] = in.byte();
}

inline void fillDoubles(Input& in, void* data, size_t count) {
  if (data == nullptr) return;
  for (size_t i = 0; i < count; ++i) {
    const double value = in.flag() ? (in.flag() ? 1.0 : 0.0) : in.edgyDouble();
    std::memcpy(static_cast<char*>(data) + i * sizeof value, &value, sizeof value);
  }
}

// A sparse array holds 0 to 2 stored elements whatever its shape, as a
// sparse array's storage does.
inline plenvask::kit::Array drawArray(Input& in) {
  const bool sparse = in.range<int>(0, 7) == 0;
  const bool complex = in.range<int>(0, 7) == 0;
  const auto cls = in.range<int>(0, 3) != 0
                       ? QY_CLASS_DOUBLE
                       : static_cast<QyClass>(in.range<int>(QY_CLASS_DOUBLE, QY_CLASS_CHAR));
  const bool scalar = in.range<int>(0, 3) != 0;
  const size_t rows = scalar ? 1 : in.range<size_t>(0, 3);
  const size_t cols = scalar ? 1 : in.range<size_t>(0, 3);
  const int complexity = complex ? QY_COMPLEX : QY_REAL;
  size_t stored = rows * cols;
  plenvask::kit::Array array;
  if (sparse) {
    stored = in.range<size_t>(0, 2);
    array.reset(qyCreateSparseDouble(rows, cols, stored, complexity));
  } else {
    array.reset(qyCreateNumericMatrix(rows, cols, cls, complexity));
  }
  const QyClass actual = qyGetClass(array.get());
  if (actual == QY_CLASS_DOUBLE) {
    fillDoubles(in, qyGetRealData(array.get()), stored);
    fillDoubles(in, qyGetImagData(array.get()), stored);
  } else {
    const size_t bytes = stored * qyElementSize(actual);
    fillBytes(in, qyGetRealData(array.get()), bytes);
    fillBytes(in, qyGetImagData(array.get()), bytes);
  }
  return array;
}

// The array's value when it is a 1 x 1 real full double.
inline bool realFullDoubleScalar(const QyArray* array, double* value) {
  if (qyGetM(array) != 1 || qyGetN(array) != 1 || qyIsComplex(array) || qyIsSparse(array) ||
      qyGetClass(array) != QY_CLASS_DOUBLE)
    return false;
  std::memcpy(value, qyGetRealData(array), sizeof *value);
  return true;
}

inline std::string describeArray(const QyArray* array) {
  if (array == nullptr) return "null";
  std::string text = "class " + std::to_string(static_cast<int>(qyGetClass(array))) + " " +
                     std::to_string(qyGetM(array)) + "x" + std::to_string(qyGetN(array));
  if (qyIsComplex(array)) text += " complex";
  if (qyIsSparse(array)) text += " sparse";
  double value = 0.0;
  if (realFullDoubleScalar(array, &value)) text += " bits " + std::to_string(bitsOf(value));
  return text;
}

}  // namespace fuzzsupport

#endif  // MELQUARVENT_TESTS_SUPPORT_FUZZ_ARRAYS_H
