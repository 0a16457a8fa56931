// The portable kernel target: vectors of 16 bytes (two doubles, four
// floats), which the compiler maps to the baseline vector unit or to scalar
// instructions, the baseline's lane operations (block/stats_lanes.h), the
// plain record shuffles, and true division by a step's counts.
#ifndef MELQUARVENT_BLOCK_STATS_TARGET_PORTABLE_H
#define MELQUARVENT_BLOCK_STATS_TARGET_PORTABLE_H

#include "block/stats_division.h"
#include "block/stats_lanes.h"
#include "block/stats_record_shuffles.h"

namespace {

template <>
struct RecordShuffles<Double2> : PlainRecords<Double2> {};
template <>
struct RecordShuffles<Float4> : PlainRecords<Float4> {};

struct KernelTarget {
  using Double = Double2;
  using Float = Float4;
  using FloatColumns = Float4;
  using Division = TrueDivision;
};

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_TARGET_PORTABLE_H
