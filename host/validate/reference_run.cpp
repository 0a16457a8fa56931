// Whole simulations and their comparison.
#include "validate/reference_run.h"

#include "sim/base/number_text.h"
#include "sim/base/signal_elements.h"

namespace plenvask::validate {

// Runs a block through a whole simulation and finds the first point at which two runs part.
// prepare brings the instance up to its declared work widths, complete takes it from start to
// finish, and runSimulation joins both on an instance of its own. The port counts are read after
// initialise, because an empty order is replaced by the forward order built from them.
void prepare(BlockInstance& instance, const std::vector<Task>& order,
             const SettledState* reference) {
  instance.initialise();
  instance.settle(order.empty() ? forwardOrder(instance.ports()) : order, reference);
  instance.declareWork();
}

// The settled attributes are copied before start, and the layout is read before finish.
RunResult complete(BlockInstance& instance) {
  RunResult result;
  result.settled = instance.settled();
  instance.start();
  result.outputs = instance.runSteps();
  result.layout = instance.outputLayout();
  instance.finish();
  return result;
}

RunResult runSimulation(const BlockSetup& setup, const std::vector<Task>& order,
                        const SettledState* reference) {
  BlockInstance instance(setup);
  prepare(instance, order, reference);
  return complete(instance);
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
    // With 16 bytes per step of 8-byte elements, a difference at byte 42 gives step 2, element 1
    // and overall index 2 * 16 / 8 + 1 = 5. The text counts steps from one and elements from zero,
    // so it reads "output step 3, element 1".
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

// Outputs are compared once the settled attributes agree, so the expected layout can be used to
// read both byte vectors.
std::string compareRuns(const RunResult& expected, const RunResult& actual) {
  const std::string difference = firstDifference(expected.settled, actual.settled);
  if (!difference.empty()) return difference;
  return compareOutputs(expected.outputs, actual.outputs, expected.layout);
}

}  // namespace plenvask::validate
