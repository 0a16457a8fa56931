// The traffic roofline: a running step's reads and writes in one pass in the
// block's order, with one vector operation per vector moved. PARTS values a
// sample and FIELDS sums a record are constants, so that each group's moves
// are straight-line code.
#include "baselines.h"
#include "vector_ops.h"

namespace bench {

namespace {

// The records of consecutive channels: every sum read, its sign flipped and
// written back. A flip takes one cycle, so that a one-channel step repeated
// waits on little more than its own store.
[[gnu::always_inline]] inline void touchRecords(double* record, size_t count) {
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Double4 v;
    loadVec(v, record + i);
    storeVec(record + i, -v);
  }
  for (; i < count; ++i) record[i] = -record[i];
}

// L consecutive samples: the first L values, plus the next L for complex
// samples, as one vector of outputs.
template <size_t PARTS, class V, class T>
[[gnu::always_inline]] inline void samplesOf(V& x, const T* values) {
  loadVec(x, values);
  if constexpr (PARTS == 2) addVec(x, values + LANES<V, T>);
}

// One sample per channel: input, records and outputs in one stream each.
template <size_t PARTS, size_t FIELDS, class V, class T>
[[gnu::always_inline]] inline void moveSamples(const T* values, double* sums, T* outputs,
                                               size_t channels) {
  constexpr size_t L = LANES<V, T>;
  size_t i = 0;
  for (; i + L <= channels; i += L) {
    V x;
    samplesOf<PARTS>(x, values + i * PARTS);
    touchRecords(sums + i * FIELDS, L * FIELDS);
    storeVec(outputs + i, x);
  }
  for (; i < channels; ++i) outputs[i] = values[i * PARTS];
  touchRecords(sums + i * FIELDS, (channels - i) * FIELDS);
}

// Four columns side by side, L samples of each per step: their records, and
// their inputs and outputs as four streams each.
template <size_t PARTS, size_t FIELDS, class V, class T>
[[gnu::always_inline]] inline void moveFourColumns(const T* values, double* record, T* outputs,
                                                   size_t rows) {
  constexpr size_t L = LANES<V, T>;
  const size_t stride = rows * PARTS;
  touchRecords(record, 4 * FIELDS);
  size_t k = 0;
  for (; k + L <= rows; k += L) {
    for (size_t s = 0; s < 4; ++s) {
      V x;
      samplesOf<PARTS>(x, values + s * stride + k * PARTS);
      storeVec(outputs + s * rows + k, x);
    }
  }
  for (; k < rows; ++k)
    for (size_t s = 0; s < 4; ++s) outputs[s * rows + k] = values[s * stride + k * PARTS];
}

template <size_t PARTS, size_t FIELDS, class V, class T>
[[gnu::always_inline]] inline void moveFrames(const T* values, double* sums, T* outputs,
                                              size_t channels, size_t rows) {
  const size_t stride = rows * PARTS;
  size_t j = 0;
  for (; j + 4 <= channels; j += 4)
    moveFourColumns<PARTS, FIELDS, V>(values + j * stride, sums + j * FIELDS, outputs + j * rows,
                                      rows);
  for (; j < channels; ++j)
    for (size_t k = 0; k < rows; ++k) outputs[j * rows + k] = values[j * stride + k * PARTS];
  touchRecords(sums + j * FIELDS, (channels - j) * FIELDS);
}

// Each kind of step in a function of its own, each built for each target: a
// one-channel step then pays for no set-up of the others' loops.
#define CLONED __attribute__((target_clones("avx2", "default")))
CLONED void realSamples(const double* values, double* sums, double* outputs, size_t channels) {
  moveSamples<1, 2, Double4>(values, sums, outputs, channels);
}
CLONED void complexSamples(const double* values, double* sums, double* outputs, size_t channels) {
  moveSamples<2, 3, Double4>(values, sums, outputs, channels);
}
CLONED void realSamples(const float* values, double* sums, float* outputs, size_t channels) {
  moveSamples<1, 2, Float8>(values, sums, outputs, channels);
}
CLONED void complexSamples(const float* values, double* sums, float* outputs, size_t channels) {
  moveSamples<2, 3, Float8>(values, sums, outputs, channels);
}
CLONED void realFrames(const double* values, double* sums, double* outputs, size_t channels,
                       size_t rows) {
  moveFrames<1, 2, Double4>(values, sums, outputs, channels, rows);
}
CLONED void complexFrames(const double* values, double* sums, double* outputs, size_t channels,
                          size_t rows) {
  moveFrames<2, 3, Double4>(values, sums, outputs, channels, rows);
}
CLONED void realFrames(const float* values, double* sums, float* outputs, size_t channels,
                       size_t rows) {
  moveFrames<1, 2, Float8>(values, sums, outputs, channels, rows);
}
CLONED void complexFrames(const float* values, double* sums, float* outputs, size_t channels,
                          size_t rows) {
  moveFrames<2, 3, Float8>(values, sums, outputs, channels, rows);
}
#undef CLONED

template <class T>
void moveStep(const T* values, double* sums, T* outputs, StepTraffic t) {
  const bool complex = t.parts == 2;
  if (t.samples == 1)
    return complex ? complexSamples(values, sums, outputs, t.channels)
                   : realSamples(values, sums, outputs, t.channels);
  return complex ? complexFrames(values, sums, outputs, t.channels, t.samples)
                 : realFrames(values, sums, outputs, t.channels, t.samples);
}

}  // namespace

void trafficRoofline(const double* values, double* sums, double* outputs, StepTraffic traffic) {
  moveStep(values, sums, outputs, traffic);
}

void trafficRoofline(const float* values, double* sums, float* outputs, StepTraffic traffic) {
  moveStep(values, sums, outputs, traffic);
}

}  // namespace bench
