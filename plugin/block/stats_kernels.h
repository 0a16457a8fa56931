// The loops of the statistics routines on plain arrays, in one table per
// instruction set. Every table gives the same bits: the order of operations
// within a column or channel is that of the scalar formulas, and only
// independent columns or channels share a vector.
//
// The routines in stats_*.cpp keep the counter, the restarts and the
// warning; the kernels do the arithmetic of a step that needs none of them.
#ifndef MELQUARVENT_BLOCK_STATS_KERNELS_H
#define MELQUARVENT_BLOCK_STATS_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "block/stats_kernel_targets.h"

template <class T>
struct StatsKernelsOf {
  // The lanes of the vectors of the running sample-based kernels, and of
  // those that transpose columns (non-running, frames).
  int32_t sampleLanes;
  int32_t columnLanes;
  // One statistic per column into y[0 .. cols - 1]; rows >= 2.
  void (*nonRunningReal)(const T* u, T* y, int32_t rows, int32_t cols, int32_t fcn);
  void (*nonRunningComplex)(const T* u, T* y, int32_t rows, int32_t cols, int32_t fcn);
  // One more sample for each of channels channels, whose sums then hold n >= 2
  // samples: updates the StdVarData records in data and writes y[i].
  void (*runningSampleReal)(const T* u, double* data, T* y, size_t channels, uint32_t n,
                            int32_t fcn);
  void (*runningSampleComplex)(const T* u, double* data, T* y, size_t channels, uint32_t n,
                               int32_t fcn);
  // A frame of rows samples in each of cols channels whose sums hold entry
  // samples (cleared records when entry is 0), with entry + rows at most the
  // counter's limit: row k is computed with n = entry + k + 1, and 0 for n = 1.
  void (*runningFrameReal)(const T* u, double* data, T* y, int32_t rows, int32_t cols,
                           uint32_t entry, int32_t fcn);
  void (*runningFrameComplex)(const T* u, double* data, T* y, int32_t rows, int32_t cols,
                              uint32_t entry, int32_t fcn);
  // q[i] = a[i] / b for i < count, divided as the running sample-based
  // kernels of the statistic fcn divide by the count b >= 1 that every
  // channel of a step shares (a variance of real channels: its first
  // quotient, by n).
  void (*sharedQuotients)(const T* a, uint32_t b, T* q, size_t count, int32_t fcn);
};

// One path for each kernel target of block/stats_kernel_targets.h, in its
// order (widest first).
enum KernelPath : int32_t {
#define MELQUARVENT_KERNEL_PATH(name, NAME, KIND, ...) KERNEL_PATH_##NAME,
  MELQUARVENT_KERNEL_TARGETS(MELQUARVENT_KERNEL_PATH)
#undef MELQUARVENT_KERNEL_PATH
      KERNEL_PATH_COUNT
};

// Each path's target name, in the order of KernelPath.
inline constexpr const char* KERNEL_PATH_NAMES[] = {
#define MELQUARVENT_KERNEL_PATH_NAME(name, NAME, KIND, ...) #name,
    MELQUARVENT_KERNEL_TARGETS(MELQUARVENT_KERNEL_PATH_NAME)
#undef MELQUARVENT_KERNEL_PATH_NAME
};

struct StatsKernels {
  KernelPath path;  // its name: KERNEL_PATH_NAMES[path]
  // Whether this processor has the target's instructions and the operating
  // system keeps the state of their registers; read once, by the choice of
  // kernels.
  bool (*runsHere)();
  StatsKernelsOf<double> f64;
  StatsKernelsOf<float> f32;
};

template <class T>
inline const StatsKernelsOf<T>& kernelsOf(const StatsKernels& kernels);
template <>
inline const StatsKernelsOf<double>& kernelsOf<double>(const StatsKernels& kernels) {
  return kernels.f64;
}
template <>
inline const StatsKernelsOf<float>& kernelsOf<float>(const StatsKernels& kernels) {
  return kernels.f32;
}

// The kernels of a path, or null when the plug-in's build or this processor
// lacks it (the test programs look up their own targets themselves).
const StatsKernels* statsKernelsFor(KernelPath path);

// The kernels the statistics routines use: those of the widest path that
// this build has and this processor runs, looked up from the processor's
// features as the loader recorded them.
const StatsKernels& widestStatsKernels();

#endif  // MELQUARVENT_BLOCK_STATS_KERNELS_H
