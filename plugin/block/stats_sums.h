// The running or column sums of one channel, or of one channel per lane of a
// vector V, for each channel kind (block/stats_records.h), and a complex
// sample. Their fields are those of the channel's StdVarData record
// (block/work_layout.h), in its order.
#ifndef MELQUARVENT_BLOCK_STATS_SUMS_H
#define MELQUARVENT_BLOCK_STATS_SUMS_H

namespace {

struct RealChannel;
struct ComplexChannel;

template <class V>
struct RealSums {
  using Channel = RealChannel;
  using Value = V;
  V sumVal;
  V sumSq;
};
template <class V>
struct ComplexSums {
  using Channel = ComplexChannel;
  using Value = V;
  V sumRe;
  V sumIm;
  V sumSq;
};

// A complex sample, or the complex sum of the samples.
template <class V>
struct ComplexValue {
  V re;
  V im;
};

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_SUMS_H
