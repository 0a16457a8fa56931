// What the benchmark measures of each kernel target of the plug-in, built
// under the target's own instruction set (bench/target_probes.cpp.in, one
// source file generated for each target): the free divider on the target's
// vectors, and the throughput of its divisions, square roots and fused
// quotients at each of its vector widths.
#ifndef MELQUARVENT_BENCH_TARGET_PROBES_H
#define MELQUARVENT_BENCH_TARGET_PROBES_H

#include <cstdint>

#include "baselines.h"
#include "block/stats_kernels.h"

namespace bench {

// A batch of independent operations of one kind on whole vectors.
using ArithRun = void (*)(int64_t batches);

// The operations of vectors of one type: lanes of double or float.
struct ArithProbe {
  bool single;
  int32_t lanes;
  ArithRun divide;
  ArithRun squareRoot;
  ArithRun fusedQuotient;  // null where the target divides truly
};

// The vector types a target's kernels use: doubles, floats of the
// sample-based kernels, floats of those that transpose.
constexpr int32_t TARGET_VECTOR_TYPES = 3;

struct TargetProbes {
  void (*freeDivider)(const double* u, double* sums, double* y, FreeStep step);
  void (*freeDividerSingle)(const float* u, double* sums, float* y, FreeStep step);
  ArithProbe arith[TARGET_VECTOR_TYPES];
};

// Operations in one batch of an arithmetic probe.
constexpr int32_t ARITH_CHAINS = 12;

// The probes of a path of the plug-in, or null where this build lacks it.
const TargetProbes* probesFor(KernelPath path);

}  // namespace bench

#endif  // MELQUARVENT_BENCH_TARGET_PROBES_H
