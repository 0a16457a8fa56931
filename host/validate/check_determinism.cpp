// Determinism: the same signal twice gives the same bits, and so does a run
// in a child process with the block's portable path forced by its setting.
#include <cstdlib>
#include <filesystem>

#include "validate/checks.h"
#include "validate/isolated_run.h"
#include "validate/library_copy.h"
#include "validate/reference_run.h"

namespace plenvask::validate {

namespace {

constexpr unsigned CHILD_TIMEOUT_SECONDS = 300;

// The outputs of a fresh copy of the library, loaded after the setting is
// made, so that nothing the block read at load time is kept.
std::string portableOutputs(const CheckContext& context, const std::string& name,
                            const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
  const LibraryCopy copy(context.blockPath,
                         std::filesystem::path(context.blockPath).filename().string());
  const LoadedLibrary library(copy.path());
  if (library.entry() == nullptr)
    throw BlockFailure("the copy of the library does not load: " + library.error());
  BlockSetup setup = context.blockSetup();
  setup.entry = library.entry();
  const RunResult result = runSimulation(setup);
  return std::string(result.outputs.begin(), result.outputs.end());
}

}  // namespace

CheckResult checkDeterminism(const CheckContext& context) {
  const BlockSetup setup = context.blockSetup();
  const RunResult first = runSimulation(setup);
  const RunResult second = runSimulation(setup);
  std::string difference = compareOutputs(first.outputs, second.outputs, first.layout);
  if (!difference.empty()) return failed("the same signal a second time: " + difference);
  const size_t equals = context.portableSetting.find('=');
  if (context.portableSetting.empty() || equals == std::string::npos)
    return passed("the same bits twice; no portable setting to compare with");
  const std::string name = context.portableSetting.substr(0, equals);
  const std::string value = context.portableSetting.substr(equals + 1);
  const ChildOutcome child =
      runInChild([&] { return portableOutputs(context, name, value); }, CHILD_TIMEOUT_SECONDS);
  if (!child.forked)
    return skipped("the same bits twice; fork is unavailable for the portable run");
  if (!child.completed)
    return failed("the run with " + context.portableSetting + " " + child.ending);
  const std::vector<uint8_t> portable(child.text.begin(), child.text.end());
  difference = compareOutputs(first.outputs, portable, first.layout);
  if (!difference.empty()) return failed("with " + context.portableSetting + ": " + difference);
  return passed("the same bits twice and with " + context.portableSetting);
}

}  // namespace plenvask::validate
