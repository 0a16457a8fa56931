// The statistics kernels of the emulated target (stats_target_emulated.h),
// for the tests, on any processor.
#include "block/stats_target_prelude.h"
// clang-format off
#include "stats_target_emulated.h"
#include "block/stats_kernel_table.h"
// clang-format on

extern constinit const StatsKernels EMULATED_STATS_KERNELS =
    targetKernels<KernelTarget>(KERNEL_PATH_EMULATED, runsOnAnyProcessor);
