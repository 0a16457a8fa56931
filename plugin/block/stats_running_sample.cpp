// Running statistics of a sample-based input: every element is a channel
// that receives one sample per step; one counter serves all channels.
#include "block/stat_formulas.h"
#include "block/stats.h"
#include "block/stats_kernels.h"
#include "block/work_layout.h"
#include "plenvask/kob.h"

namespace {

// Restarts every channel from its current sample alone; each output is 0.
template <class T>
void restartReal(const T* u, double* data, T* y, size_t channels) {
  for (size_t i = 0; i < channels; ++i) {
    storeSums(data + i * REAL_FIELDS_PER_CHANNEL, seedSums(u[i]));
    y[i] = T(0);
  }
}

template <class T>
void restartComplex(const T* u, double* data, T* y, size_t channels) {
  for (size_t i = 0; i < channels; ++i) {
    storeSums(data + i * COMPLEX_FIELDS_PER_CHANNEL, seedSums(u[2 * i], u[2 * i + 1]));
    y[i] = T(0);
  }
}

// Advances the counter by one sample. False when the step restarts the
// statistics instead: the counter was 0, or passed its limit (warned once).
bool advanceCounter(uint32_t* counter) {
  if (*counter == 0) {
    *counter = 1;
    return false;
  }
  *counter = *counter + 1u;
  if (*counter != 0) return true;
  kobWarnMsgTxt(MSG_COUNTER_OVERFLOW);
  *counter = 1;
  return false;
}

// Fewer channels than this fill no vector of any path: the scalar loop here
// skips the look-up of the kernels and their set-up.
constexpr size_t FEW_CHANNELS = 4;

template <class T>
void fewChannelsReal(const T* u, double* data, T* y, size_t channels, uint32_t n, int32_t fcn) {
  for (size_t i = 0; i < channels; ++i) {
    double* record = data + i * REAL_FIELDS_PER_CHANNEL;
    RealSums<T> sums = loadRealSums<T>(record);
    addSample(sums, u[i]);
    y[i] = runningStatistic(sums, n, fcn);
    storeSums(record, sums);
  }
}

template <class T>
void fewChannelsComplex(const T* u, double* data, T* y, size_t channels, uint32_t n, int32_t fcn) {
  for (size_t i = 0; i < channels; ++i) {
    double* record = data + i * COMPLEX_FIELDS_PER_CHANNEL;
    ComplexSums<T> sums = loadComplexSums<T>(record);
    addSample(sums, u[2 * i], u[2 * i + 1]);
    y[i] = runningStatistic(sums, n, fcn);
    storeSums(record, sums);
  }
}

}  // namespace

template <class T>
void stdVarRunningSampleReal(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                             int32_t fcn) {
  const T* u = dataInput<T>(S);
  double* data = stdVarData(S);
  const size_t channels = elementCount(rows, cols);
  if (!advanceCounter(counter)) return restartReal(u, data, y, channels);
  if (channels < FEW_CHANNELS) return fewChannelsReal(u, data, y, channels, *counter, fcn);
  kernelsOf<T>(widestStatsKernels()).runningSampleReal(u, data, y, channels, *counter, fcn);
}

template <class T>
void stdVarRunningSampleComplex(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                                int32_t fcn) {
  const T* u = dataInput<T>(S);
  double* data = stdVarData(S);
  const size_t channels = elementCount(rows, cols);
  if (!advanceCounter(counter)) return restartComplex(u, data, y, channels);
  if (channels < FEW_CHANNELS) return fewChannelsComplex(u, data, y, channels, *counter, fcn);
  kernelsOf<T>(widestStatsKernels()).runningSampleComplex(u, data, y, channels, *counter, fcn);
}

template void stdVarRunningSampleReal<double>(BlockRecord*, double*, int32_t, int32_t, uint32_t*,
                                              int32_t);
template void stdVarRunningSampleReal<float>(BlockRecord*, float*, int32_t, int32_t, uint32_t*,
                                             int32_t);
template void stdVarRunningSampleComplex<double>(BlockRecord*, double*, int32_t, int32_t, uint32_t*,
                                                 int32_t);
template void stdVarRunningSampleComplex<float>(BlockRecord*, float*, int32_t, int32_t, uint32_t*,
                                                int32_t);
