// Timing: the mean cost of one output call through kobFunction, for the
// signal's shape; informative only.
#include <cstdio>

#include "sim/base/number_text.h"
#include "validate/checks.h"
#include "validate/reference_run.h"

namespace plenvask::validate {

namespace {

constexpr double MIN_SECONDS = 0.2;

// "a frame-based 4 x 3 complex double input".
std::string inputText(const SignalSetup& signal) {
  std::string shape;
  for (int32_t size : signal.dims.dims)
    shape += (shape.empty() ? "" : " x ") + std::to_string(size);
  return std::string("a ") + (signal.frames ? "frame-based " : "") + shape +
         (signal.complex ? " complex " : " real ") + sim::dataTypeName(signal.dataType) + " input";
}

}  // namespace

CheckResult checkTiming(const CheckContext& context) {
  BlockInstance instance(context.blockSetup());
  prepare(instance, {}, nullptr);
  instance.start();
  if (!context.signal.steps.empty()) instance.step(0);
  long calls = 0;
  const double nanoseconds = instance.timeSteps(MIN_SECONDS, calls);
  instance.finish();
  char figure[64];
  std::snprintf(figure, sizeof figure, "%.1f ns", nanoseconds);
  return passed(std::string(figure) + " per output step for " + inputText(context.signal) +
                " (mean of " + std::to_string(calls) + " calls)");
}

}  // namespace plenvask::validate
