// Lane primitives of the statistics kernels: a vector type V (a GCC vector
// of L lanes) loaded, stored, broadcast, gathered, scattered, shuffled by a
// table of lanes and transposed, written once for every kernel target; and
// the lane operations that differ between instruction sets, which each
// target's header gives for its own vector types (LaneOps below).
// Everything here has internal linkage and is compiled under the target of
// the source file that includes it, so that no function built for one
// instruction set can stand in for another's at link time.
#ifndef MELQUARVENT_BLOCK_STATS_LANES_H
#define MELQUARVENT_BLOCK_STATS_LANES_H

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "block/stats_ordered_add.h"

namespace {

template <class V>
using Elem = std::remove_cvref_t<decltype(std::declval<V>()[0])>;
template <class V>
inline constexpr int LANES = static_cast<int>(sizeof(V) / sizeof(Elem<V>));

// The lanes of a vector as signed integers of the same width, as a
// comparison of two vectors gives them.
template <class V>
using LaneBits = decltype(std::declval<V>() == std::declval<V>());

// The vector types of the kernel targets, by element and lane count.
using Double2 = double __attribute__((vector_size(16)));
using Float4 = float __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Float8 = float __attribute__((vector_size(32)));
using Double8 = double __attribute__((vector_size(64)));
using Float16 = float __attribute__((vector_size(64)));

// Placed in a loop over the channels or columns that fill no vector (fewer
// than L): it keeps the compiler from vectorising that loop, whose vector
// code would only cost its set-up.
inline void keepScalar() {
  __asm__ volatile("");
}

template <class V>
inline V loadVec(const Elem<V>* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
inline void storeVec(Elem<V>* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
template <class V>
inline V splat(Elem<V> x) {
  V v;
  for (int i = 0; i < LANES<V>; ++i) v[i] = x;
  return v;
}
// Lane i from p[i * stride].
template <class V, class From>
inline V gatherVec(const From* p, size_t stride) {
  V v;
  for (int i = 0; i < LANES<V>; ++i)
    v[i] = static_cast<Elem<V>>(p[static_cast<size_t>(i) * stride]);
  return v;
}
template <class V, class To>
inline void scatterVec(To* p, size_t stride, V v) {
  for (int i = 0; i < LANES<V>; ++i) p[static_cast<size_t>(i) * stride] = v[i];
}

// A shuffle of two vectors a and b of L lanes as a table: lane i of the
// result is lane[i] of a (lane[i] < L) or lane[i] - L of b.
template <int L>
struct LaneTable {
  int lane[L];
};
template <auto TABLE, class V, size_t... I>
inline V shuffledByLanes(V a, V b, std::index_sequence<I...>) {
  return __builtin_shufflevector(a, b, TABLE.lane[I]...);
}
// The shuffle as the compiler makes it of the target's instructions.
template <auto TABLE, class V>
inline V shuffledBy(V a, V b) {
  return shuffledByLanes<TABLE>(a, b, std::make_index_sequence<LANES<V>>());
}

// The lane operations of a vector type that differ between instruction sets,
// given by each kernel target's header for each of its vector types:
//   add(a, b)             a + b with a's NaN when both are NaNs (orderedAdd)
//   mulSub(a, b, c)       a b - c, rounded once
//   negMulAdd(a, b, c)    c - a b, rounded once
//   signs(bits)           one bit per lane whose sign bit is set
//   permute<TABLE>(a, b)  the shuffle of a LaneTable
//   FIELDS_APART          the most interleaved fields that a frame of fewer
//                         rows than lanes takes apart by shuffles (one a
//                         row, or two a complex row) rather than gathering
//                         a row at a time; as many as the lanes (a
//                         transpose) always
// (the fused operations and the sign mask only on targets that divide by
// shared counts with them: block/stats_shared_division.h). A vector type
// that no header gives stops the build where a kernel uses it.
template <class V>
struct LaneOps;

// The baseline's own: scalars, and the 16-byte vectors that every x86-64
// processor has (the portable target's), in the encoding of the source
// file's instruction set.
template <class V>
struct BaselineLaneOps {
  static constexpr int FIELDS_APART = 2;
  static V add(V a, V b) { return baselineOrderedAdd(a, b); }
  template <auto TABLE>
  static V permute(V a, V b) {
    return shuffledBy<TABLE>(a, b);
  }
};
template <>
struct LaneOps<double> : BaselineLaneOps<double> {};
template <>
struct LaneOps<float> : BaselineLaneOps<float> {};
template <>
struct LaneOps<Double2> : BaselineLaneOps<Double2> {};
template <>
struct LaneOps<Float4> : BaselineLaneOps<Float4> {};

template <class V>
inline V orderedAdd(V a, V b) {
  return LaneOps<V>::add(a, b);
}
template <class V>
inline V fusedMulSub(V a, V b, V c) {
  return LaneOps<V>::mulSub(a, b, c);
}
template <class V>
inline V fusedNegMulAdd(V a, V b, V c) {
  return LaneOps<V>::negMulAdd(a, b, c);
}
template <class V>
inline int signMask(LaneBits<V> bits) {
  return LaneOps<V>::signs(bits);
}
template <auto TABLE, class V>
inline V permuteBy(V a, V b) {
  return LaneOps<V>::template permute<TABLE>(a, b);
}

// The lane counts that the transposes below take, and so the kernels that
// transpose (non-running columns, frames).
template <class V>
inline constexpr bool TRANSPOSES = LANES<V> == 2 || LANES<V> == 4 || LANES<V> == 8;

// r[i] holds L consecutive elements of column i; afterwards r[t] holds
// element t of every column. Its own inverse.
template <class V>
inline void transpose(V (&r)[2]) {
  const V a = __builtin_shufflevector(r[0], r[1], 0, 2);
  const V b = __builtin_shufflevector(r[0], r[1], 1, 3);
  r[0] = a;
  r[1] = b;
}
template <class V>
inline void transpose(V (&r)[4]) {
  if constexpr (sizeof(Elem<V>) == 8) {
    // Pairs within each 128-bit half first, then the halves.
    const V t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
    const V t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
    const V t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
    const V t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  } else {
    const V t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const V t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const V t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const V t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  }
}

// Eight lanes: pairs of rows interleaved, then pairs of pairs, within each
// 16-byte quarter or half; then the halves exchanged.
template <class V>
inline void transpose(V (&r)[8]) {
  V t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (int i = 0; i < 8; i += 4) {
    for (int j = 0; j < 2; ++j) {
      u[i + 2 * j] = __builtin_shufflevector(t[i + j], t[i + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[i + 2 * j + 1] =
          __builtin_shufflevector(t[i + j], t[i + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
  }
  for (int i = 0; i < 4; ++i) {
    r[i] = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    r[i + 4] = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_LANES_H
