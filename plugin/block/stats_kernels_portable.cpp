// The statistics kernels for any processor: vectors of 16 bytes, which the
// compiler maps to the baseline vector unit or to scalar instructions.
#include "block/stats_kernel_bodies.h"

namespace {
using Double2 = double __attribute__((vector_size(16)));
using Float4 = float __attribute__((vector_size(16)));
}  // namespace

extern constinit const StatsKernels PORTABLE_STATS_KERNELS = {"portable", kernelsOver<Double2>(),
                                                              kernelsOver<Float4>()};
