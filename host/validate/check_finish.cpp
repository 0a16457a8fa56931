// Finish: mdlFinish at every point a simulation can end (after the
// initialisation call, after a refused proposal, after mdlStart, refused or
// not, after the steps) leaves no block of the block's own allocated and frees none of the
// host's. Counted by the program's allocator; in a sanitizer build
// LeakSanitizer looks for what was never freed and the sanitizer stops a
// double free.
#include <functional>

#include "validate/alloc_counter.h"
#include "validate/checks.h"
#include "validate/refusal_cases.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define PLENVASK_VALIDATE_LEAK_CHECK 1
#endif

namespace plenvask::validate {

namespace {

struct EndPoint {
  std::string name;
  std::function<void(BlockInstance&)> reach;  // runs the instance up to the point
};

std::vector<EndPoint> endPoints(const BlockSetup& setup) {
  std::vector<EndPoint> points = {
      {"the initialisation call", [](BlockInstance& instance) { instance.initialise(); }},
      {"mdlStart",
       [](BlockInstance& instance) {
         prepare(instance, {}, nullptr);
         instance.start();
       }},
      {"mdlStart with a continuous sample time",
       [](BlockInstance& instance) {
         instance.initialise();
         try {
           instance.settle(continuousOrder(instance.ports()), nullptr);
         } catch (const BlockFailure&) {
           return;  // the rates were refused: the simulation ends here
         }
         instance.declareWork();
         instance.start(true);
       }},
      {"the last step",
       [](BlockInstance& instance) {
         prepare(instance, {}, nullptr);
         instance.start();
         instance.runSteps();
       }},
  };
  const RunResult reference = runSimulation(setup);
  BlockInstance probe(setup);
  probe.initialise();
  for (const RefusalCase& refusal : refusalCases(probe, reference.settled))
    points.push_back({"a refusal of " + refusal.name, [refusal](BlockInstance& instance) {
                        prepareWithProposal(instance, refusal);
                      }});
  return points;
}

// Why finishing after point broke a rule; empty when it did not.
std::string endProblem(const BlockSetup& setup, const EndPoint& point) {
  alloc::startTracking();
  try {
    BlockInstance instance(setup);
    point.reach(instance);
    instance.finish();
  } catch (const BlockFailure& failure) {
    alloc::stopTracking();
    return "on the way to " + point.name + ": " + failure.what();
  }
  const alloc::TrackingReport report = alloc::stopTracking();
  if (report.hostBlocksFreed > 0)
    return "finishing after " + point.name + ", the block freed " +
           std::to_string(report.hostBlocksFreed) +
           " of the host's blocks (signals or work vectors), which the host frees itself";
  if (report.stillAllocated > 0)
    return "finishing after " + point.name + " left " + std::to_string(report.stillAllocated) +
           (report.stillAllocated == 1 ? " block" : " blocks") +
           " that the block allocated and nobody frees";
  return {};
}

}  // namespace

CheckResult checkFinish(const CheckContext& context) {
  const BlockSetup setup = context.blockSetup();
  runSimulation(setup);  // anything done once per process is done before counting
  const std::vector<EndPoint> points = endPoints(setup);
  for (const EndPoint& point : points) {
    const std::string problem = endProblem(setup, point);
    if (!problem.empty()) return failed(problem);
  }
  const std::string covered = std::to_string(points.size()) + " end points";
  if (alloc::counting()) return passed(covered + " leave nothing allocated or freed twice");
#if PLENVASK_VALIDATE_LEAK_CHECK
  if (__lsan_do_recoverable_leak_check() != 0)
    return failed("LeakSanitizer found blocks that nobody frees (its report is above)");
  return passed(covered + " leave nothing leaked (LeakSanitizer)");
#else
  return skipped("this build neither counts allocations nor has LeakSanitizer");
#endif
}

}  // namespace plenvask::validate
