/*
 * Finds statistics kernels by path: one macro list both declares the tests' own tables and
 * generates their switch cases, and any other path falls through to statsKernelsFor.
 */
#include "kernel_paths.h"

#include <cctype>

#include "block/stats_kernel_targets.h"

#define MELQUARVENT_DECLARE_KERNELS(name, NAME) extern const StatsKernels NAME##_STATS_KERNELS;
MELQUARVENT_TEST_KERNEL_TARGETS(MELQUARVENT_DECLARE_KERNELS)

namespace stats_test {

std::vector<KernelPath> everyKernelPath() {
  std::vector<KernelPath> paths;
  for (int32_t path = 0; path < KERNEL_PATH_COUNT; ++path)
    paths.push_back(static_cast<KernelPath>(path));
  return paths;
}

const StatsKernels* testKernelsFor(KernelPath path) {
  switch (path) {
// A target whose runsHere() is false yields null, so callers check before using the table.
#define MELQUARVENT_TEST_KERNELS_CASE(name, NAME) \
  case KERNEL_PATH_##NAME:                        \
    return NAME##_STATS_KERNELS.runsHere() ? &NAME##_STATS_KERNELS : nullptr;
    MELQUARVENT_TEST_KERNEL_TARGETS(MELQUARVENT_TEST_KERNELS_CASE)
    default:
      return statsKernelsFor(path);
  }
}

std::string pathTestName(KernelPath path) {
  // Checked first because path indexes KERNEL_PATH_NAMES; KERNEL_PATH_COUNT itself already gives
  // "Unknown".
  if (path < 0 || path >= KERNEL_PATH_COUNT) return "Unknown";
  std::string name = KERNEL_PATH_NAMES[path];
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

}  // namespace stats_test
