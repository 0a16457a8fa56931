// No allocation in a step: the counting allocator around every output call.
#include "validate/alloc_counter.h"
#include "validate/checks.h"
#include "validate/reference_run.h"

namespace plenvask::validate {

CheckResult checkStepAllocation(const CheckContext& context) {
  if (!alloc::counting())
    return skipped("this build does not count allocations: a sanitizer owns the allocator");
  BlockInstance instance(context.blockSetup());
  prepare(instance, {}, nullptr);
  complete(instance);
  const std::vector<long>& counts = instance.stepAllocations();
  long total = 0;
  size_t first = counts.size();
  for (size_t step = 0; step < counts.size(); ++step) {
    total += counts[step];
    if (counts[step] > 0 && first == counts.size()) first = step;
  }
  if (total > 0)
    return failed("output step " + std::to_string(first + 1) + " allocated " +
                  std::to_string(counts[first]) + (counts[first] == 1 ? " time; " : " times; ") +
                  std::to_string(total) + " allocations in " + std::to_string(counts.size()) +
                  " steps");
  return passed(std::to_string(counts.size()) + " output steps allocated nothing");
}

}  // namespace plenvask::validate
