// Lane primitives of the statistics kernels: a vector type V (a GCC vector
// of L lanes) loaded, stored, broadcast, gathered, scattered and transposed.
// Everything here has internal linkage and is compiled under the target of
// the source file that includes it, so that no function built for one
// instruction set can stand in for another's at link time.
#ifndef MELQUARVENT_BLOCK_STATS_LANES_H
#define MELQUARVENT_BLOCK_STATS_LANES_H

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

template <class V>
using Elem = std::remove_cvref_t<decltype(std::declval<V>()[0])>;
template <class V>
inline constexpr int LANES = static_cast<int>(sizeof(V) / sizeof(Elem<V>));

// Placed in a loop over the channels or columns that fill no vector (fewer
// than L): it keeps the compiler from vectorising that loop, whose vector
// code would only cost its set-up.
inline void keepScalar() {
  __asm__ volatile("");
}

// Whether V, an element type or a vector, holds floats.
template <class V>
constexpr bool holdsFloats() {
  if constexpr (std::is_floating_point_v<V>)
    return std::is_same_v<V, float>;
  else
    return std::is_same_v<Elem<V>, float>;
}

// a + b, with a's NaN when both are NaNs, in every build and on every path.
// x86 keeps the NaN of an addition's first operand, and the compiler, free
// to swap the operands of a commutative operation, would pick either: so on
// x86 the addition is one instruction whose operands it cannot swap. The
// instruction's encoding is that of the source file's target: a source file
// built for the VEX instruction sets defines MELQUARVENT_VEX_LANES before
// it includes this header (a build for them throughout defines __AVX__).
template <class V>
inline V orderedAdd(V a, V b) {
#if defined(__x86_64__)
  constexpr bool SINGLE = holdsFloats<V>();
  constexpr bool SCALAR = std::is_floating_point_v<V>;
#if defined(MELQUARVENT_VEX_LANES) || defined(__AVX__)
  V r;
  if constexpr (SCALAR && SINGLE)
    __asm__("vaddss %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
  else if constexpr (SCALAR)
    __asm__("vaddsd %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
  else if constexpr (SINGLE)
    __asm__("vaddps %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
  else
    __asm__("vaddpd %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
  return r;
#else
  static_assert(sizeof(V) <= 16, "wider vectors need a VEX target");
  if constexpr (SCALAR && SINGLE)
    __asm__("addss %1, %0" : "+x"(a) : "x"(b));
  else if constexpr (SCALAR)
    __asm__("addsd %1, %0" : "+x"(a) : "x"(b));
  else if constexpr (SINGLE)
    __asm__("addps %1, %0" : "+x"(a) : "x"(b));
  else
    __asm__("addpd %1, %0" : "+x"(a) : "x"(b));
  return a;
#endif
#else
  return a + b;
#endif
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

// Eight floats: pairs of rows interleaved, then pairs of pairs, within each
// 16-byte half; then the halves exchanged.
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

// Vectors of four doubles, for which the x86 paths below take blends and
// 16-byte halves instead of shuffles across the halves.
template <class V>
inline constexpr bool DOUBLE_QUAD = std::is_same_v<Elem<V>, double>&& LANES<V> == 4;

// {a[0] a[1] | b[2] b[3]}. On x86 a blend, which runs on any vector pipe;
// left to itself the compiler may take a permute across the halves instead,
// which runs on one.
template <class V>
inline V lowOfFirstHighOfSecond(V a, V b) {
#if defined(__x86_64__)
  if constexpr (DOUBLE_QUAD<V>) return __builtin_ia32_blendpd256(a, b, 0xC);
#endif
  return __builtin_shufflevector(a, b, 0, 1, 6, 7);
}

// Two doubles; a member of a template, so that the x86 loads below are
// looked up only where a target instantiates them.
template <class V>
struct PairOf {
  using Type = double __attribute__((vector_size(16)));
};

// Four doubles from two pairs: {p[0], p[1], q[0], q[1]}. On x86 each pair is
// loaded into both halves (a load with no shuffle) and a blend takes the
// halves, instead of an insert across the halves.
template <class V>
inline V joinPairs(const double* p, const double* q) {
  using Pair = typename PairOf<V>::Type;
#if defined(__x86_64__) && !defined(__clang__)  // clang picks the broadcast loads itself
  if constexpr (DOUBLE_QUAD<V>)
    return lowOfFirstHighOfSecond<V>(
        __builtin_ia32_vbroadcastf128_pd256(reinterpret_cast<const Pair*>(p)),
        __builtin_ia32_vbroadcastf128_pd256(reinterpret_cast<const Pair*>(q)));
#endif
  Pair a, b;
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, q, sizeof b);
  return __builtin_shufflevector(a, b, 0, 1, 2, 3);
}
// The inverse of joinPairs: v's lower pair to p, its upper pair to q.
template <class V>
inline void splitPairs(double* p, double* q, V v) {
  using Pair = typename PairOf<V>::Type;
  const Pair a = __builtin_shufflevector(v, v, 0, 1);
  Pair b;
#if defined(__x86_64__)
  // The upper pair by an extract of the upper half: left to itself the
  // compiler may take a slower permute across the halves.
  if constexpr (DOUBLE_QUAD<V>)
    b = __builtin_ia32_vextractf128_pd256(v, 1);
  else
#endif
    b = __builtin_shufflevector(v, v, 2, 3);
  std::memcpy(p, &a, sizeof a);
  std::memcpy(q, &b, sizeof b);
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_LANES_H
