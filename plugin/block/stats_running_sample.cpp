// Running statistics of a sample-based input: every element is a channel
// that receives one sample per step; one counter serves all channels.
#include "block/stats.h"
#include "block/stats_channel_kernels.h"
#include "block/stats_counter.h"
#include "block/stats_input.h"
#include "block/stats_kernels.h"
#include "block/stats_records.h"
#include "block/work_layout.h"

namespace {

// Restarts every channel from its current sample alone; each output is 0.
template <class Channel, class T>
void restartChannels(const T* u, double* data, T* y, size_t channels) {
  for (size_t i = 0; i < channels; ++i) {
    Channel::store(data + i * Channel::FIELDS, Channel::seed(Channel::sampleAt(u, i)));
    y[i] = T(0);
  }
}

// Fewer channels than this fill no vector of any path: the scalar loop here
// skips the look-up of the kernels and their set-up.
constexpr size_t FEW_CHANNELS = 4;

template <class Channel, class T>
void runningSampleStep(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                       int32_t fcn) {
  const T* u = dataInput<T>(S);
  double* data = stdVarData(S);
  const size_t channels = elementCount(rows, cols);
  const uint32_t n = countSample(*counter);
  if (n == 1) return restartChannels<Channel>(u, data, y, channels);
  if (channels < FEW_CHANNELS) {
    for (size_t i = 0; i < channels; ++i) runningSampleChannel<Channel>(u, data, y, i, n, fcn);
    return;
  }
  runningSampleKernel<Channel>(kernelsOf<T>(widestStatsKernels()))(u, data, y, channels, n, fcn);
}

}  // namespace

template <class T>
void stdVarRunningSampleReal(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                             int32_t fcn) {
  runningSampleStep<RealChannel>(S, y, rows, cols, counter, fcn);
}

template <class T>
void stdVarRunningSampleComplex(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                                int32_t fcn) {
  runningSampleStep<ComplexChannel>(S, y, rows, cols, counter, fcn);
}

template void stdVarRunningSampleReal<double>(BlockRecord*, double*, int32_t, int32_t, uint32_t*,
                                              int32_t);
template void stdVarRunningSampleReal<float>(BlockRecord*, float*, int32_t, int32_t, uint32_t*,
                                             int32_t);
template void stdVarRunningSampleComplex<double>(BlockRecord*, double*, int32_t, int32_t, uint32_t*,
                                                 int32_t);
template void stdVarRunningSampleComplex<float>(BlockRecord*, float*, int32_t, int32_t, uint32_t*,
                                                int32_t);
