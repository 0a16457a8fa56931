// The tiled transpose: strips of 16 rows across the whole width, each
// copied in square blocks of vectors (2 x 2 of 8-byte elements, 4 x 4 of
// 4-byte ones; with 256-bit vectors 4 x 4 of 8-byte and 2 x 2 of 16-byte
// ones) that are taken apart and put together with shuffles, column after
// column, so that the rows are read as 16 streams and each column's part of
// the strip is written whole; element by element at the edges. The elements move as
// integers: no bit of any value (a NaN's payload included) is looked at.
#include "sim/base/layout_copy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sim/base/small_copy.h"

namespace plenvask::sim {

namespace {

// Rows of a strip: 16 rows of 8-byte elements are two cache lines of each
// column on the written side.
constexpr size_t TILE = 16;

// Two 8-byte lanes, and four 4-byte lanes.
using Lanes64 = uint64_t __attribute__((vector_size(16)));
using Lanes32 = uint32_t __attribute__((vector_size(16)));

template <class V>
V load(const std::byte* at) {
  V value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <class V>
void store(std::byte* at, V value) {
  std::memcpy(at, &value, sizeof value);
}

// A square block of elements of BYTES bytes, BLOCK on a side, from rows
// fromStride bytes apart to columns toStride bytes apart.
template <size_t BYTES, size_t BLOCK>
struct Block;

// 8-byte elements: two rows of two, unpacked into two columns.
template <>
struct Block<8, 2> {
  static void copy(const std::byte* from, std::byte* to, size_t fromStride, size_t toStride) {
    using V = Lanes64;
    const V a = load<V>(from), b = load<V>(from + fromStride);
    store(to, __builtin_shufflevector(a, b, 0, 2));
    store(to + toStride, __builtin_shufflevector(a, b, 1, 3));
  }
};

// 4-byte elements: four rows of four, interleaved in two rounds.
template <>
struct Block<4, 4> {
  static void copy(const std::byte* from, std::byte* to, size_t fromStride, size_t toStride) {
    using V = Lanes32;
    const V r0 = load<V>(from), r1 = load<V>(from + fromStride);
    const V r2 = load<V>(from + 2 * fromStride), r3 = load<V>(from + 3 * fromStride);
    const V t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
    const V t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    const V t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const V t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    store(to, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
    store(to + toStride, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
    store(to + 2 * toStride, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
    store(to + 3 * toStride, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
  }
};

// With 256-bit vectors (x86's AVX2): 8-byte elements four rows of four,
// 16-byte elements two rows of two.
using Lanes64x4 = uint64_t __attribute__((vector_size(32)));

template <>
struct Block<8, 4> {
  __attribute__((always_inline)) static void copy(const std::byte* from, std::byte* to,
                                                  size_t fromStride, size_t toStride) {
    // Moved with memcpy here: a 256-bit vector passed to a function of the
    // base instruction set would change how it is passed.
    Lanes64x4 r0, r1, r2, r3;
    std::memcpy(&r0, from, sizeof r0);
    std::memcpy(&r1, from + fromStride, sizeof r1);
    std::memcpy(&r2, from + 2 * fromStride, sizeof r2);
    std::memcpy(&r3, from + 3 * fromStride, sizeof r3);
    const Lanes64x4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
    const Lanes64x4 t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
    const Lanes64x4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
    const Lanes64x4 t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
    const Lanes64x4 c0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    const Lanes64x4 c1 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    const Lanes64x4 c2 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    const Lanes64x4 c3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
    std::memcpy(to, &c0, sizeof c0);
    std::memcpy(to + toStride, &c1, sizeof c1);
    std::memcpy(to + 2 * toStride, &c2, sizeof c2);
    std::memcpy(to + 3 * toStride, &c3, sizeof c3);
  }
};

template <>
struct Block<16, 2> {
  __attribute__((always_inline)) static void copy(const std::byte* from, std::byte* to,
                                                  size_t fromStride, size_t toStride) {
    Lanes64x4 a, b;
    std::memcpy(&a, from, sizeof a);
    std::memcpy(&b, from + fromStride, sizeof b);
    const Lanes64x4 c0 = __builtin_shufflevector(a, b, 0, 1, 4, 5);
    const Lanes64x4 c1 = __builtin_shufflevector(a, b, 2, 3, 6, 7);
    std::memcpy(to, &c0, sizeof c0);
    std::memcpy(to + toStride, &c1, sizeof c1);
  }
};

// Elements of any other size one at a time (16 bytes: one vector each).
template <size_t BYTES>
struct Block<BYTES, 1> {
  static void copy(const std::byte* from, std::byte* to, size_t, size_t) {
    std::memcpy(to, from, BYTES);
  }
};

// The two matrices: from's rows and to's columns, each this many bytes apart.
struct Strides {
  size_t from, to;
};

void copyElements(const std::byte* from, std::byte* to, Strides strides, size_t bytes, size_t k0,
                  size_t k1, size_t j0, size_t j1) {
  for (size_t j = j0; j < j1; ++j)
    for (size_t k = k0; k < k1; ++k)
      std::memcpy(to + j * strides.to + k * bytes, from + k * strides.from + j * bytes, bytes);
}

template <size_t BYTES, size_t BLOCK>
__attribute__((always_inline)) inline void transposeTiled(const std::byte* from, std::byte* to,
                                                          Strides strides, size_t rows,
                                                          size_t cols) {
  const size_t jWhole = cols / BLOCK * BLOCK;
  const auto blocks = [&](size_t j, size_t k) {
    Block<BYTES, BLOCK>::copy(from + k * strides.from + j * BYTES, to + j * strides.to + k * BYTES,
                              strides.from, strides.to);
  };
  for (size_t k0 = 0; k0 < rows; k0 += TILE) {
    const size_t k1 = std::min(rows, k0 + TILE), kWhole = k0 + (k1 - k0) / BLOCK * BLOCK;
    // A whole strip's column in a loop of known length, unrolled.
    if (kWhole - k0 == TILE)
      for (size_t j = 0; j < jWhole; j += BLOCK)
        for (size_t k = 0; k < TILE; k += BLOCK) blocks(j, k0 + k);
    else
      for (size_t j = 0; j < jWhole; j += BLOCK)
        for (size_t k = k0; k < kWhole; k += BLOCK) blocks(j, k);
    // The rows and columns that fill no whole block.
    copyElements(from, to, strides, BYTES, kWhole, k1, 0, cols);
    copyElements(from, to, strides, BYTES, k0, kWhole, jWhole, cols);
  }
}

// The blocks of the base instruction set, and of the widest vectors where
// the processor has them (the choice made once); the same bits either way.
void transposeBase(const std::byte* from, std::byte* to, Strides strides, size_t rows, size_t cols,
                   size_t bytes) {
  if (bytes == 8) return transposeTiled<8, 2>(from, to, strides, rows, cols);
  transposeTiled<16, 1>(from, to, strides, rows, cols);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void transposeWide(const std::byte* from, std::byte* to,
                                                   Strides strides, size_t rows, size_t cols,
                                                   size_t bytes) {
  if (bytes == 8) return transposeTiled<8, 4>(from, to, strides, rows, cols);
  transposeTiled<16, 2>(from, to, strides, rows, cols);
}

bool hasWideVectors() {
  static const bool wide = __builtin_cpu_supports("avx2") != 0;
  return wide;
}
#endif

bool transposeVectors(CopyPath path, const std::byte* from, std::byte* to, Strides strides,
                      size_t rows, size_t cols, size_t bytes) {
  if (path == CopyPath::base) return transposeBase(from, to, strides, rows, cols, bytes), true;
#if defined(__x86_64__)
  if (hasWideVectors()) return transposeWide(from, to, strides, rows, cols, bytes), true;
#endif
  return false;
}

CopyPath widestPath() {
#if defined(__x86_64__)
  if (hasWideVectors()) return CopyPath::wide;
#endif
  return CopyPath::base;
}

}  // namespace

bool transposeOn(CopyPath path, const void* from, size_t fromStride, void* to, size_t toStride,
                 size_t rows, size_t cols, size_t bytes) {
  const auto* source = static_cast<const std::byte*>(from);
  auto* target = static_cast<std::byte*>(to);
  const Strides strides{fromStride * bytes, toStride * bytes};
  switch (bytes) {
    case 4:
      transposeTiled<4, 4>(source, target, strides, rows, cols);
      return true;
    case 8:
    case 16:
      return transposeVectors(path, source, target, strides, rows, cols, bytes);
    default:
      for (size_t k0 = 0; k0 < rows; k0 += TILE)
        for (size_t j0 = 0; j0 < cols; j0 += TILE)
          copyElements(source, target, strides, bytes, k0, std::min(rows, k0 + TILE), j0,
                       std::min(cols, j0 + TILE));
      return true;
  }
}

void transposeElements(const void* from, size_t fromStride, void* to, size_t toStride, size_t rows,
                       size_t cols, size_t bytes) {
  transposeOn(widestPath(), from, fromStride, to, toStride, rows, cols, bytes);
}

void transposeElements(const void* from, void* to, size_t rows, size_t cols, size_t bytes) {
  transposeElements(from, cols, to, rows, rows, cols, bytes);
}

void copyToColumnMajor(const void* from, void* to, size_t rows, size_t cols, size_t bytes) {
  if (rows == 1 || cols == 1)
    copySmall(to, from, rows * cols * bytes);
  else
    transposeElements(from, to, rows, cols, bytes);
}

void copyFromColumnMajor(const void* from, void* to, size_t rows, size_t cols, size_t bytes) {
  if (rows == 1 || cols == 1)
    copySmall(to, from, rows * cols * bytes);
  else
    transposeElements(from, to, cols, rows, bytes);
}

}  // namespace plenvask::sim
