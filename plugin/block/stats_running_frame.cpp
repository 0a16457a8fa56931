// Running statistics of a frame-based input: every column is a channel whose
// rows follow each other in time, row 0 the oldest. Each column starts from
// the counter's value on entry; the counter takes the value they all reach.
#include "block/stat_formulas.h"
#include "block/stats.h"
#include "block/stats_kernels.h"
#include "block/work_layout.h"
#include "plenvask/kob.h"

namespace {

void clearChannels(double* data, size_t fields) {
  for (size_t i = 0; i < fields; ++i) data[i] = 0.0;
}

// The count after one more sample, from count; at the limit it warns and
// restarts at 1, and the caller restarts its sums.
bool countSample(uint32_t& count) {
  if (count == UINT32_MAX) {
    kobWarnMsgTxt(MSG_COUNTER_OVERFLOW);
    count = 1;
    return false;
  }
  count = count + 1u;
  return true;
}

template <template <class> class Sums, class T>
T frameOutput(const Sums<T>& sums, uint32_t count, int32_t fcn) {
  return count == 1 ? T(0) : runningStatistic(sums, count, fcn);
}

// Some column of the frame passes the counter's limit: entry + rows > limit.
bool reachesLimit(uint32_t entry, int32_t rows) {
  return rows > 0 && static_cast<uint64_t>(entry) + static_cast<uint64_t>(rows) > UINT32_MAX;
}

// A frame that passes the counter's limit, one sample at a time.
template <class T>
uint32_t frameRealPastLimit(const T* u, double* data, T* y, int32_t rows, int32_t cols,
                            uint32_t entry, int32_t fcn) {
  uint32_t count = entry;
  size_t i = 0;
  for (int32_t j = 0; j < cols; ++j) {
    double* record = data + static_cast<size_t>(j) * REAL_FIELDS_PER_CHANNEL;
    RealSums<T> sums = loadRealSums<T>(record);
    count = entry;
    for (int32_t k = 0; k < rows; ++k, ++i) {
      if (!countSample(count)) sums = {T(0), T(0)};
      addSample(sums, u[i]);
      y[i] = frameOutput(sums, count, fcn);
    }
    storeSums(record, sums);
  }
  return count;
}

template <class T>
uint32_t frameComplexPastLimit(const T* u, double* data, T* y, int32_t rows, int32_t cols,
                               uint32_t entry, int32_t fcn) {
  uint32_t count = entry;
  size_t i = 0;
  for (int32_t j = 0; j < cols; ++j) {
    double* record = data + static_cast<size_t>(j) * COMPLEX_FIELDS_PER_CHANNEL;
    ComplexSums<T> sums = loadComplexSums<T>(record);
    count = entry;
    for (int32_t k = 0; k < rows; ++k, ++i) {
      if (!countSample(count)) sums = {T(0), T(0), T(0)};
      addSample(sums, u[2 * i], u[2 * i + 1]);
      y[i] = frameOutput(sums, count, fcn);
    }
    storeSums(record, sums);
  }
  return count;
}

}  // namespace

// Frames that stay below the counter's limit, nearly all of them, go to the
// kernels, which take several columns at once.
template <class T>
void stdVarRunningFrameReal(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                            int32_t fcn) {
  const T* u = dataInput<T>(S);
  double* data = stdVarData(S);
  const uint32_t entry = *counter;
  if (entry == 0) clearChannels(data, elementCount(cols, REAL_FIELDS_PER_CHANNEL));
  if (cols <= 0) return;
  if (reachesLimit(entry, rows)) {
    *counter = frameRealPastLimit(u, data, y, rows, cols, entry, fcn);
    return;
  }
  kernelsOf<T>(widestStatsKernels()).runningFrameReal(u, data, y, rows, cols, entry, fcn);
  *counter = entry + static_cast<uint32_t>(rows > 0 ? rows : 0);
}

template <class T>
void stdVarRunningFrameComplex(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                               int32_t fcn) {
  const T* u = dataInput<T>(S);
  double* data = stdVarData(S);
  const uint32_t entry = *counter;
  if (entry == 0) clearChannels(data, elementCount(cols, COMPLEX_FIELDS_PER_CHANNEL));
  if (cols <= 0) return;
  if (reachesLimit(entry, rows)) {
    *counter = frameComplexPastLimit(u, data, y, rows, cols, entry, fcn);
    return;
  }
  kernelsOf<T>(widestStatsKernels()).runningFrameComplex(u, data, y, rows, cols, entry, fcn);
  *counter = entry + static_cast<uint32_t>(rows > 0 ? rows : 0);
}

template void stdVarRunningFrameReal<double>(BlockRecord*, double*, int32_t, int32_t, uint32_t*,
                                             int32_t);
template void stdVarRunningFrameReal<float>(BlockRecord*, float*, int32_t, int32_t, uint32_t*,
                                            int32_t);
template void stdVarRunningFrameComplex<double>(BlockRecord*, double*, int32_t, int32_t, uint32_t*,
                                                int32_t);
template void stdVarRunningFrameComplex<float>(BlockRecord*, float*, int32_t, int32_t, uint32_t*,
                                               int32_t);
