// The read roofline: the fastest a step can go that only reads its input.
#include <cstring>

#include "baselines.h"

namespace bench {

namespace {

// Inlined into each clone, so that each is built for its own target.
template <class V, class T>
[[gnu::always_inline]] inline T sumInto8(const T* values, size_t count) {
  constexpr size_t L = sizeof(V) / sizeof(T);
  V acc[8] = {};
  size_t i = 0;
  for (; i + 8 * L <= count; i += 8 * L) {
    for (size_t a = 0; a < 8; ++a) {
      V v;
      std::memcpy(&v, values + i + a * L, sizeof v);
      acc[a] += v;
    }
  }
  T total = 0;
  for (; i < count; ++i) total += values[i];
  for (size_t a = 0; a < 8; ++a)
    for (size_t l = 0; l < L; ++l) total += acc[a][l];
  return total;
}

using Double4 = double __attribute__((vector_size(32)));
using Float8 = float __attribute__((vector_size(32)));

}  // namespace

__attribute__((target_clones("avx2", "default"))) double readRoofline(const double* values,
                                                                      size_t count) {
  return sumInto8<Double4>(values, count);
}

__attribute__((target_clones("avx2", "default"))) float readRoofline(const float* values,
                                                                     size_t count) {
  return sumInto8<Float8>(values, count);
}

}  // namespace bench
