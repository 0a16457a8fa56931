// Vector loads, stores and sums for the yardsticks, written over GCC vector
// types. Always inlined, so that each function built for its own target
// (target_clones) gets code for that target.
#ifndef MELQUARVENT_BENCH_VECTOR_OPS_H
#define MELQUARVENT_BENCH_VECTOR_OPS_H

#include <cstddef>
#include <cstring>

namespace bench {

using Double4 = double __attribute__((vector_size(32)));
using Float8 = float __attribute__((vector_size(32)));

template <class V, class T>
inline constexpr size_t LANES = sizeof(V) / sizeof(T);

// Vectors go in and out by reference: a function returning one would have
// another calling convention in each target's clone.
template <class V, class T>
[[gnu::always_inline]] inline void loadVec(V& v, const T* p) {
  std::memcpy(&v, p, sizeof v);
}

template <class V, class T>
[[gnu::always_inline]] inline void storeVec(T* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// The sum of eight vectors and a scalar as a tree: pairs of vectors, then
// halves of the last vector's lanes.
// Adds the vector at p to v.
template <class V, class T>
[[gnu::always_inline]] inline void addVec(V& v, const T* p) {
  V x;
  loadVec(x, p);
  v += x;
}

template <class V, class T>
[[gnu::always_inline]] inline T treeSum(const V (&acc)[8], T tail) {
  V v = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
  for (size_t half = LANES<V, T> / 2; half > 0; half /= 2)
    for (size_t l = 0; l < half; ++l) v[l] = v[l] + v[l + half];
  return v[0] + tail;
}

}  // namespace bench

#endif  // MELQUARVENT_BENCH_VECTOR_OPS_H
