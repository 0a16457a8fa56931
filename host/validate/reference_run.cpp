// Whole simulations and their comparison.
#include "validate/reference_run.h"

namespace plenvask::validate {

void prepare(Session& session, const std::vector<Task>& order, const SettledState* reference) {
  session.initialise();
  session.settle(order.empty() ? forwardOrder(session.ports()) : order, reference);
  session.declareWork();
}

RunResult complete(Session& session) {
  RunResult result;
  result.settled = session.settled();
  session.start();
  result.outputs = session.runSteps();
  result.bytesPerStep = session.outputBytesPerStep();
  session.finish();
  return result;
}

RunResult runSimulation(const BlockSpec& spec, const std::vector<Task>& order,
                        const SettledState* reference) {
  Session session(spec);
  prepare(session, order, reference);
  return complete(session);
}

std::string compareOutputs(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual,
                           size_t bytesPerStep) {
  if (expected.size() != actual.size())
    return std::to_string(actual.size()) + " output bytes instead of " +
           std::to_string(expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    if (bytesPerStep == 0) return "output byte " + std::to_string(i) + " differs";
    return "output step " + std::to_string(i / bytesPerStep + 1) + ", byte " +
           std::to_string(i % bytesPerStep) + " differs";
  }
  return {};
}

std::string compareRuns(const RunResult& expected, const RunResult& actual) {
  const std::string difference = firstDifference(expected.settled, actual.settled);
  if (!difference.empty()) return difference;
  return compareOutputs(expected.outputs, actual.outputs, expected.bytesPerStep);
}

}  // namespace plenvask::validate
