// Determinism: the same signal twice gives the same bits, and so does
// another build of the same block (--compare-block), such as its build with
// portable kernels only.
#include <string>

#include "sim/engine/plugin_library.h"
#include "validate/checks.h"
#include "validate/library_copy.h"
#include "validate/reference_run.h"

namespace plenvask::validate {

namespace {

// The other build's run, under the name the host gives its own file.
RunResult comparedRun(const CheckContext& context) {
  const LoadedLibrary library(context.compareBlock);
  if (library.entry() == nullptr)
    throw BlockFailure("the build to compare with does not load: " + library.error());
  BlockSetup setup = context.blockSetup();
  setup.entry = library.entry();
  setup.name = sim::pluginNameOf(context.compareBlock);
  try {
    return runSimulation(setup);
  } catch (const BlockFailure& failure) {
    throw BlockFailure("the build to compare with: " + std::string(failure.what()));
  }
}

}  // namespace

CheckResult checkDeterminism(const CheckContext& context) {
  const BlockSetup setup = context.blockSetup();
  const RunResult first = runSimulation(setup);
  const RunResult second = runSimulation(setup);
  std::string difference = compareOutputs(first.outputs, second.outputs, first.layout);
  if (!difference.empty()) return failed("the same signal a second time: " + difference);
  if (context.compareBlock.empty())
    return passed("the same bits twice; no other build to compare with");
  const RunResult other = comparedRun(context);
  difference = compareOutputs(first.outputs, other.outputs, first.layout);
  if (!difference.empty()) return failed("from " + context.compareBlock + ": " + difference);
  return passed("the same bits twice and from " + context.compareBlock);
}

}  // namespace plenvask::validate
