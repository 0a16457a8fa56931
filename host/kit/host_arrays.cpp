// Host-owned arrays for call arguments and dialog parameters.
#include "kit/host_arrays.h"

#include <algorithm>
#include <new>

namespace plenvask::kit {

namespace {
// Builds arrays owned by a smart pointer, turning a null from the creating call into
// std::bad_alloc so that callers need no null check.
Array checked(QyArray* array) {
  if (array == nullptr) throw std::bad_alloc();
  return Array(array);
}
}  // namespace

Array makeScalar(double value) {
  return makeDoubleMatrix(1, 1, {value});
}

Array makeDoubleMatrix(size_t rows, size_t cols, std::initializer_list<double> values) {
  Array array = checked(qyCreateNumericMatrix(rows, cols, QY_CLASS_DOUBLE, QY_REAL));
  // Surplus values are dropped and missing ones leave the later elements as created: 2 x 2 with
  // {1, 2} fills the first column.
  const size_t count = std::min(values.size(), rows * cols);
  std::copy_n(values.begin(), count, static_cast<double*>(qyGetRealData(array.get())));
  return array;
}

Array makeArray(size_t rows, size_t cols, QyClass cls, bool complex, bool sparse) {
  const int complexity = complex ? QY_COMPLEX : QY_REAL;
  // Room is reserved for every element; cls is not used here.
  if (sparse) return checked(qyCreateSparseDouble(rows, cols, rows * cols, complexity));
  return checked(qyCreateNumericMatrix(rows, cols, cls, complexity));
}

}  // namespace plenvask::kit
