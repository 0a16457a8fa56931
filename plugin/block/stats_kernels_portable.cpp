// The statistics kernels for any processor.
#include "block/stats_target_prelude.h"
// clang-format off
#include "block/stats_target_portable.h"
#include "block/stats_kernel_table.h"
// clang-format on

extern constinit const StatsKernels PORTABLE_STATS_KERNELS =
    targetKernels<KernelTarget>(KERNEL_PATH_PORTABLE, runsOnAnyProcessor);
