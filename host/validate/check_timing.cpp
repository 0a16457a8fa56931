// Timing: the mean cost of one output call through kobFunction, for the
// signal's shape; informative only.
#include <cstdio>

#include "sim/number_text.h"
#include "validate/checks.h"
#include "validate/reference_run.h"

namespace plenvask::validate {

namespace {

constexpr double MIN_SECONDS = 0.2;

}  // namespace

CheckResult checkTiming(const CheckContext& context) {
  Session session(context.blockSpec());
  prepare(session, {}, nullptr);
  session.start();
  if (!context.signal.steps.empty()) session.step(0);
  long calls = 0;
  const double nanoseconds = session.timeSteps(MIN_SECONDS, calls);
  session.finish();
  char text[160];
  std::snprintf(text, sizeof text, "%.1f ns per output step (%s%s %s%s, mean of %ld calls)",
                nanoseconds, kit::toString(context.signal.dims).c_str(),
                context.signal.frames ? ", frames" : "", context.signal.complex ? "complex " : "",
                sim::dataTypeName(context.signal.dataType), calls);
  return passed(text);
}

}  // namespace plenvask::validate
