// Owned host arrays for building call arguments and dialog parameters.
#ifndef PLENVASK_KIT_HOST_ARRAYS_H
#define PLENVASK_KIT_HOST_ARRAYS_H

#include <cstddef>
#include <initializer_list>
#include <memory>

#include "plenvask/qy.h"

namespace plenvask::kit {

struct ArrayDeleter {
  void operator()(QyArray* array) const { qyDestroyArray(array); }
};
// An array the host owns; released with qyDestroyArray.
using Array = std::unique_ptr<QyArray, ArrayDeleter>;

// A 1 x 1 real double.
Array makeScalar(double value);
// A rows x cols real double matrix; values, if given, fill it column by column.
Array makeDoubleMatrix(size_t rows, size_t cols, std::initializer_list<double> values = {});
// A zero-filled rows x cols array of any class, complexity and sparsity. A
// sparse array is always of class double.
Array makeArray(size_t rows, size_t cols, QyClass cls, bool complex = false, bool sparse = false);

}  // namespace plenvask::kit

#endif  // PLENVASK_KIT_HOST_ARRAYS_H
