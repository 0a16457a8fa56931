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

template <class T>
struct StatsKernelsOf {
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
  // q[i] = a[i] / b for i < count, divided as the running kernels divide
  // by the count b >= 1 that every channel of a step shares.
  void (*sharedQuotients)(const T* a, uint32_t b, T* q, size_t count);
};

struct StatsKernels {
  const char* name;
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

// The instruction sets the kernels are built for; the portable set runs on
// any machine, the AVX2 set on x86-64 processors with AVX2 and FMA, the
// AVX-512 set on those that also have AVX-512 F, DQ and VL, each where the
// operating system keeps the registers' state.
enum KernelPath : int32_t {
  KERNEL_PATH_PORTABLE = 0,
  KERNEL_PATH_AVX2 = 1,
  KERNEL_PATH_AVX512 = 2,
  KERNEL_PATH_COUNT = 3,
};

// The kernels of a path, or null when this build or this processor lacks it.
const StatsKernels* statsKernelsFor(KernelPath path);

// The kernels the statistics routines use: those of the widest path that
// this build has and this processor runs, looked up from the processor's
// features as the loader recorded them.
const StatsKernels& widestStatsKernels();

#endif  // MELQUARVENT_BLOCK_STATS_KERNELS_H
