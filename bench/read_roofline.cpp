// The read roofline: the input loaded once in the block's order, with one
// vector addition per vector loaded and a tree reduction at the end.
#include "baselines.h"
#include "vector_ops.h"

namespace bench {

namespace {

// One stream: eight consecutive vectors into eight accumulators.
template <class V, class T>
[[gnu::always_inline]] inline void readOneStream(const T* values, size_t count, V (&acc)[8],
                                                 T& tail) {
  constexpr size_t L = LANES<V, T>;
  size_t i = 0;
  for (; i + 8 * L <= count; i += 8 * L)
    for (size_t a = 0; a < 8; ++a) addVec(acc[a], values + i + a * L);
  for (; i + L <= count; i += L) addVec(acc[0], values + i);
  for (; i < count; ++i) tail += values[i];
}

// S columns side by side, one vector of each per step down the columns; with
// fewer than eight columns, 8 / S steps at a time, so that eight additions
// are in flight as with eight columns.
template <size_t S, class V, class T>
[[gnu::always_inline]] inline void readSideBySide(const T* first, size_t length, V (&acc)[8],
                                                  T& tail) {
  constexpr size_t L = LANES<V, T>;
  constexpr size_t R = 8 / S;
  size_t k = 0;
  for (; k + R * L <= length; k += R * L)
    for (size_t r = 0; r < R; ++r)
      for (size_t s = 0; s < S; ++s) addVec(acc[r * S + s], first + s * length + k + r * L);
  for (; k + L <= length; k += L)
    for (size_t s = 0; s < S; ++s) addVec(acc[s], first + s * length + k);
  for (; k < length; ++k)
    for (size_t s = 0; s < S; ++s) tail += first[s * length + k];
}

template <class V, class T>
[[gnu::always_inline]] inline T readAll(const T* values, ReadShape shape) {
  V acc[8] = {};
  T tail = 0;
  const size_t length = shape.length, columns = shape.columns;
  if (length * columns < LANES<V, T>) {  // nothing for a vector: no reduction either
    for (size_t i = 0; i < length * columns; ++i) tail += values[i];
    return tail;
  }
  if (shape.streams == 1 || columns == 1 || length < LANES<V, T>) {
    readOneStream(values, length * columns, acc, tail);
    return treeSum(acc, tail);
  }
  size_t j = 0;
  if (shape.streams == 8)
    for (; j + 8 <= columns; j += 8) readSideBySide<8>(values + j * length, length, acc, tail);
  for (; j + 4 <= columns; j += 4) readSideBySide<4>(values + j * length, length, acc, tail);
  for (; j < columns; ++j) readOneStream(values + j * length, length, acc, tail);
  return treeSum(acc, tail);
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) double readRoofline(const double* values,
                                                                      ReadShape shape) {
  return readAll<Double4>(values, shape);
}

__attribute__((target_clones("avx2", "default"))) float readRoofline(const float* values,
                                                                     ReadShape shape) {
  return readAll<Float8>(values, shape);
}

}  // namespace bench
