// Copies of a step's elements between an array's C order and a port's
// column-major order, done in tiles so that both sides are read and written
// in whole cache lines, and in vectors where the elements fit them.
#ifndef PLENVASK_SIM_BASE_LAYOUT_COPY_H
#define PLENVASK_SIM_BASE_LAYOUT_COPY_H

#include <cstddef>

namespace plenvask::sim {

// Writes the rows x cols elements of `bytes` bytes each that from holds in
// row-major order (element (k, j) at k * cols + j) to `to` in column-major
// order (at j * rows + k); with rows and cols swapped it copies the other
// way. Every element's bits are kept; from and to do not overlap.
void transposeElements(const void* from, void* to, size_t rows, size_t cols, size_t bytes);
// The same with rows fromStride elements apart in from and columns toStride
// elements apart in to (at least cols and rows).
void transposeElements(const void* from, size_t fromStride, void* to, size_t toStride, size_t rows,
                       size_t cols, size_t bytes);

// The copy's paths: the base instruction set's blocks, and the 256-bit
// vectors' where the processor has them (x86's AVX2), which transposeElements
// takes; the same bits either way. transposeOn takes the path given, false
// (copying nothing) where the processor has no such path: for the tests that
// compare them.
enum class CopyPath { base, wide };
bool transposeOn(CopyPath path, const void* from, size_t fromStride, void* to, size_t toStride,
                 size_t rows, size_t cols, size_t bytes);

// A step of a rows x cols matrix from C order into a port (column-major),
// and back; a step of one row or one column lies alike in both, and is one
// plain copy.
void copyToColumnMajor(const void* from, void* to, size_t rows, size_t cols, size_t bytes);
void copyFromColumnMajor(const void* from, void* to, size_t rows, size_t cols, size_t bytes);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_LAYOUT_COPY_H
