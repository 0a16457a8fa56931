// Every kernel path the test programs have: the plug-in's targets and the
// tests' own (block/stats_kernel_targets.h), for the tests that run every
// path.
#ifndef MELQUARVENT_TESTS_KERNEL_PATHS_H
#define MELQUARVENT_TESTS_KERNEL_PATHS_H

#include <string>
#include <vector>

#include "block/stats_kernels.h"

namespace stats_test {

// Every path of the table, whether this build and processor have it or not.
std::vector<KernelPath> everyKernelPath();

// The kernels of a path, or null when this build or this processor lacks it.
const StatsKernels* testKernelsFor(KernelPath path);

// The path's target name with a capital, for test names: "Avx512".
std::string pathTestName(KernelPath path);

}  // namespace stats_test

#endif  // MELQUARVENT_TESTS_KERNEL_PATHS_H
