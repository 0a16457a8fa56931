// The traffic roofline: a running step's reads and writes in one pass in the
// block's order, with one vector operation per vector moved.
#include "baselines.h"
#include "vector_ops.h"

namespace bench {

namespace {

// The records of consecutive channels: every sum read, 1 added, written back.
[[gnu::always_inline]] inline void touchRecords(double* record, size_t count) {
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Double4 v;
    loadVec(v, record + i);
    v += 1.0;
    storeVec(record + i, v);
  }
  for (; i < count; ++i) record[i] += 1.0;
}

// L consecutive samples of parts values each: the first L values, plus the
// next L for complex samples, as one vector of outputs.
template <class V, class T>
[[gnu::always_inline]] inline void samplesOf(V& x, const T* values, size_t parts) {
  constexpr size_t L = LANES<V, T>;
  loadVec(x, values);
  if (parts == 2) addVec(x, values + L);
}

// One sample per channel: input, records and outputs in one stream each.
template <class V, class T>
[[gnu::always_inline]] inline void moveSamples(const T* values, double* sums, T* outputs,
                                               StepTraffic t) {
  constexpr size_t L = LANES<V, T>;
  size_t i = 0;
  for (; i + L <= t.channels; i += L) {
    V x;
    samplesOf(x, values + i * t.parts, t.parts);
    touchRecords(sums + i * t.fields, L * t.fields);
    storeVec(outputs + i, x);
  }
  for (; i < t.channels; ++i) outputs[i] = values[i * t.parts];
  touchRecords(sums + i * t.fields, (t.channels - i) * t.fields);
}

// Four columns side by side, L samples of each per step: their records, and
// their inputs and outputs as four streams each.
template <class V, class T>
[[gnu::always_inline]] inline void moveFourColumns(const T* values, double* record, T* outputs,
                                                   StepTraffic t) {
  constexpr size_t L = LANES<V, T>;
  const size_t rows = t.samples, stride = rows * t.parts;
  touchRecords(record, 4 * t.fields);
  size_t k = 0;
  for (; k + L <= rows; k += L) {
    for (size_t s = 0; s < 4; ++s) {
      V x;
      samplesOf(x, values + s * stride + k * t.parts, t.parts);
      storeVec(outputs + s * rows + k, x);
    }
  }
  for (; k < rows; ++k)
    for (size_t s = 0; s < 4; ++s) outputs[s * rows + k] = values[s * stride + k * t.parts];
}

template <class V, class T>
[[gnu::always_inline]] inline void moveStep(const T* values, double* sums, T* outputs,
                                            StepTraffic t) {
  if (t.samples == 1) return moveSamples<V>(values, sums, outputs, t);
  const size_t stride = t.samples * t.parts;
  size_t j = 0;
  for (; j + 4 <= t.channels; j += 4)
    moveFourColumns<V>(values + j * stride, sums + j * t.fields, outputs + j * t.samples, t);
  for (; j < t.channels; ++j)
    for (size_t k = 0; k < t.samples; ++k)
      outputs[j * t.samples + k] = values[j * stride + k * t.parts];
  touchRecords(sums + j * t.fields, (t.channels - j) * t.fields);
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) void trafficRoofline(const double* values,
                                                                       double* sums,
                                                                       double* outputs,
                                                                       StepTraffic traffic) {
  moveStep<Double4>(values, sums, outputs, traffic);
}

__attribute__((target_clones("avx2", "default"))) void trafficRoofline(const float* values,
                                                                       double* sums, float* outputs,
                                                                       StepTraffic traffic) {
  moveStep<Float8>(values, sums, outputs, traffic);
}

}  // namespace bench
