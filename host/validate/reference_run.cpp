// Whole simulations and their comparison.
#include "validate/reference_run.h"

#include "sim/base/number_text.h"
#include "sim/base/signal_elements.h"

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
  result.layout = session.outputLayout();
  session.finish();
  return result;
}

RunResult runSimulation(const BlockSetup& setup, const std::vector<Task>& order,
                        const SettledState* reference) {
  Session session(setup);
  prepare(session, order, reference);
  return complete(session);
}

std::string compareOutputs(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual,
                           const OutputLayout& layout) {
  if (expected.size() != actual.size())
    return std::to_string(actual.size()) + " output bytes instead of " +
           std::to_string(expected.size());
  const size_t elementBytes = kit::dataTypeSize(layout.dataType);
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    if (layout.bytesPerStep == 0) return "output byte " + std::to_string(i) + " differs";
    const size_t step = i / layout.bytesPerStep;
    const size_t element = i % layout.bytesPerStep / elementBytes;
    const size_t at = step * layout.bytesPerStep / elementBytes + element;
    return "output step " + std::to_string(step + 1) + ", element " + std::to_string(element) +
           ": " +
           sim::formatElement(layout.dataType,
                              sim::loadElement(actual.data(), at, layout.dataType)) +
           " instead of " +
           sim::formatElement(layout.dataType,
                              sim::loadElement(expected.data(), at, layout.dataType));
  }
  return {};
}

std::string compareRuns(const RunResult& expected, const RunResult& actual) {
  const std::string difference = firstDifference(expected.settled, actual.settled);
  if (!difference.empty()) return difference;
  return compareOutputs(expected.outputs, actual.outputs, expected.layout);
}

}  // namespace plenvask::validate
