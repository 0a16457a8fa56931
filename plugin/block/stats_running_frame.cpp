// Running statistics of a frame-based input: every column is a channel whose
// rows follow each other in time, row 0 the oldest. Each column starts from
// the counter's value on entry; the counter takes the value they all reach.
#include "block/stat_formulas.h"
#include "block/stats.h"
#include "block/stats_channel_kernels.h"
#include "block/stats_counter.h"
#include "block/stats_input.h"
#include "block/stats_kernels.h"
#include "block/stats_records.h"
#include "block/work_layout.h"

namespace {

void clearChannels(double* data, size_t fields) {
  for (size_t i = 0; i < fields; ++i) data[i] = 0.0;
}

// Some column of the frame passes the counter's limit: entry + rows > limit.
bool reachesLimit(uint32_t entry, int32_t rows) {
  return rows > 0 && static_cast<uint64_t>(entry) + static_cast<uint64_t>(rows) > UINT32_MAX;
}

// A frame that passes the counter's limit, one sample at a time; the sums
// restart where the count does.
template <class Channel, class T>
uint32_t framePastLimit(const T* u, double* data, T* y, int32_t rows, int32_t cols, uint32_t entry,
                        int32_t fcn) {
  uint32_t count = entry;
  size_t i = 0;
  for (int32_t j = 0; j < cols; ++j) {
    double* record = data + static_cast<size_t>(j) * Channel::FIELDS;
    auto sums = Channel::template load<T>(record);
    count = entry;
    for (int32_t k = 0; k < rows; ++k, ++i) {
      if (countSample(count) == 1) sums = Channel::template zero<T>();
      addSample(sums, Channel::sampleAt(u, i));
      y[i] = frameRowStatistic(sums, count, fcn);
    }
    Channel::store(record, sums);
  }
  return count;
}

// Frames that stay below the counter's limit, nearly all of them, go to the
// kernels, which take several columns at once.
template <class Channel, class T>
void runningFrameStep(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                      int32_t fcn) {
  const T* u = dataInput<T>(S);
  double* data = stdVarData(S);
  const uint32_t entry = *counter;
  if (entry == 0) clearChannels(data, elementCount(cols, static_cast<int32_t>(Channel::FIELDS)));
  if (cols <= 0) return;
  if (reachesLimit(entry, rows)) {
    *counter = framePastLimit<Channel>(u, data, y, rows, cols, entry, fcn);
    return;
  }
  runningFrameKernel<Channel>(kernelsOf<T>(widestStatsKernels()))(u, data, y, rows, cols, entry,
                                                                  fcn);
  *counter = entry + static_cast<uint32_t>(rows > 0 ? rows : 0);
}

}  // namespace

template <class T>
void stdVarRunningFrameReal(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                            int32_t fcn) {
  runningFrameStep<RealChannel>(S, y, rows, cols, counter, fcn);
}

template <class T>
void stdVarRunningFrameComplex(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                               int32_t fcn) {
  runningFrameStep<ComplexChannel>(S, y, rows, cols, counter, fcn);
}

template void stdVarRunningFrameReal<double>(BlockRecord*, double*, int32_t, int32_t, uint32_t*,
                                             int32_t);
template void stdVarRunningFrameReal<float>(BlockRecord*, float*, int32_t, int32_t, uint32_t*,
                                            int32_t);
template void stdVarRunningFrameComplex<double>(BlockRecord*, double*, int32_t, int32_t, uint32_t*,
                                                int32_t);
template void stdVarRunningFrameComplex<float>(BlockRecord*, float*, int32_t, int32_t, uint32_t*,
                                               int32_t);
