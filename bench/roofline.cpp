// The rooflines: the fastest a step can go that only reads its input, and
// the fastest one that moves a running step's data and computes nothing.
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

template <class V, class T>
[[gnu::always_inline]] inline void fill(T* values, size_t count, T value) {
  constexpr size_t L = sizeof(V) / sizeof(T);
  V v;
  for (size_t l = 0; l < L; ++l) v[l] = value;
  size_t i = 0;
  for (; i + L <= count; i += L) std::memcpy(values + i, &v, sizeof v);
  for (; i < count; ++i) values[i] = value;
}

template <class V>
[[gnu::always_inline]] inline void addOne(double* values, size_t count) {
  constexpr size_t L = sizeof(V) / sizeof(double);
  size_t i = 0;
  for (; i + L <= count; i += L) {
    V v;
    std::memcpy(&v, values + i, sizeof v);
    v += 1.0;
    std::memcpy(values + i, &v, sizeof v);
  }
  for (; i < count; ++i) values[i] += 1.0;
}

// Blocks of 256 channels: long enough runs for the vector loops, short
// enough that the three streams advance together as in the block's step.
template <class V, class SumV, class T>
[[gnu::always_inline]] inline void movedInBlocks(const T* values, double* sums, T* outputs,
                                                 StepTraffic t) {
  constexpr size_t BLOCK = 256;
  for (size_t c = 0; c < t.channels; c += BLOCK) {
    const size_t n = c + BLOCK <= t.channels ? BLOCK : t.channels - c;
    const T total = sumInto8<V>(values + c * t.valuesPer, n * t.valuesPer);
    addOne<SumV>(sums + c * t.sumsPer, n * t.sumsPer);
    fill<V>(outputs + c * t.outputsPer, n * t.outputsPer, total);
  }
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

__attribute__((target_clones("avx2", "default"))) void trafficRoofline(const double* values,
                                                                       double* sums,
                                                                       double* outputs,
                                                                       StepTraffic traffic) {
  movedInBlocks<Double4, Double4>(values, sums, outputs, traffic);
}

__attribute__((target_clones("avx2", "default"))) void trafficRoofline(const float* values,
                                                                       double* sums, float* outputs,
                                                                       StepTraffic traffic) {
  movedInBlocks<Float8, Double4>(values, sums, outputs, traffic);
}

}  // namespace bench
