// The statistics as plain loops, for the compiler to vectorise as it can:
// the loops of plain_loops.h, and for non-running input eight columns side
// by side. This file is built with -march=native: it includes no header with
// inline functions of external linkage, so that nothing built for this
// machine can stand in for the portable code of another file at link time.
#include <cstddef>

#include "plain_loops.h"
#include "plain_peers.h"

namespace compiler_best {

namespace {

using plain_loops::Sums;

// The columns side by side in a non-running step.
constexpr size_t SIDE_BY_SIDE = 8;

// Eight columns at a time, one row of each in turn, each column's sums still
// added in row order; the columns left over one at a time.
template <class T, bool COMPLEX, bool STD_DEV>
void nonRunningSideBySide(const T* input, size_t rows, size_t cols, T* output) {
  constexpr size_t PARTS = plain_loops::partsOf(COMPLEX);
  const T n = static_cast<T>(rows), nMinus1 = static_cast<T>(rows - 1);
  size_t j = 0;
  for (; j + SIDE_BY_SIDE <= cols; j += SIDE_BY_SIDE) {
    Sums<T> s[SIDE_BY_SIDE];
    for (size_t k = 0; k < rows; ++k)
      for (size_t c = 0; c < SIDE_BY_SIDE; ++c)
        plain_loops::add<T, COMPLEX>(s[c], input + ((j + c) * rows + k) * PARTS);
    for (size_t c = 0; c < SIDE_BY_SIDE; ++c)
      output[j + c] = plain_loops::statistic<T, COMPLEX, STD_DEV>(s[c], n, nMinus1);
  }
  plain_loops::nonRunning<T, COMPLEX, STD_DEV>(input + j * rows * PARTS, rows, cols - j,
                                               output + j);
}

}  // namespace

PLAIN_LOOPS_INTERFACE(nonRunningSideBySide)

}  // namespace compiler_best
