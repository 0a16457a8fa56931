// Propagation orders: the backward order and random orders that keep the
// interface's rules settle what the forward order settles, and the
// simulations that follow agree bit for bit.
#include <random>

#include "validate/checks.h"
#include "validate/reference_run.h"

namespace plenvask::validate {

namespace {

std::string orderText(const std::vector<Task>& order) {
  std::string text;
  for (const Task& task : order) text += (text.empty() ? "" : ", ") + describe(task);
  return text;
}

// Why the run in order differs from the reference; empty when it does not.
std::string orderProblem(const BlockSetup& setup, const std::vector<Task>& order,
                         const RunResult& reference) {
  try {
    return compareRuns(reference, runSimulation(setup, order, &reference.settled));
  } catch (const BlockFailure& failure) {
    return failure.what();
  }
}

}  // namespace

CheckResult checkPropagationOrders(const CheckContext& context) {
  const BlockSetup setup = context.blockSetup();
  const RunResult reference = runSimulation(setup);
  PortCounts ports;
  {
    BlockInstance instance(setup);
    instance.initialise();
    ports = instance.ports();
  }
  const std::vector<Task> backward = backwardOrder(ports);
  std::string problem = orderProblem(setup, backward, reference);
  if (!problem.empty())
    return failed("in the backward order (" + orderText(backward) + "): " + problem);
  std::mt19937_64 random(context.seed);
  for (int i = 0; i < context.orders; ++i) {
    const std::vector<Task> order = randomOrder(ports, random);
    problem = orderProblem(setup, order, reference);
    if (!problem.empty())
      return failed("in random order " + std::to_string(i + 1) + " (" + orderText(order) +
                    "): " + problem);
  }
  return passed("forward, backward and " + std::to_string(context.orders) + " random orders agree");
}

}  // namespace plenvask::validate
