// The table of proposals a block may refuse, and the runs around them.
#include "validate/refusal_cases.h"

#include "validate/checks.h"

namespace plenvask::validate {

namespace {

// Builds proposals that a block may turn down and drives an instance through them and on to a
// usable state. refusalCases ties each proposal to an anchor, a task of the forward order, and
// drops those the instance cannot make. prepareWithProposal splices one case into that order,
// while startWithContinuousTime tries continuous rates and falls back to a rate of 1.0. Proposals
// under test are marked as probes, and their results are read back from the instance's probes once
// settling is over.
constexpr int32_t DATA_INPUT = 0;
constexpr int32_t CONTROL_INPUT = 1;

// The trailing true marks the task as a probe, and the empty fields leave value, shape and rate to
// be filled in by the caller.
Task probe(Attribute attribute, bool output, int32_t port) {
  Task task{attribute, output, port, {}, {}, {}, true};
  return task;
}

Task withValue(Task task, int32_t value) {
  task.value = value;
  return task;
}

Task withDims(Task task, kit::Dims dims) {
  task.dims = std::move(dims);
  return task;
}

// A shape of another width than the data input's, in the other number of
// dimensions.
kit::Dims otherShape(const kit::Dims& dims) {
  // A vector of width 4 becomes a 5 by 2 matrix, and a matrix of width 6 becomes a vector of 7.
  if (dims.numDims == 1) return kit::Dims::matrix(dims.width + 1, 2);
  return kit::Dims::vector(dims.width + 1);
}

bool isAnchor(const Task& task, const RefusalCase& refusal) {
  return task.attribute == refusal.anchor && task.output == refusal.anchorOutput &&
         task.port == refusal.anchorPort;
}

// A stored message counts as a refusal, while a raised error ends the check with BlockFailure.
RefusalOutcome outcomeOf(const Outcome& outcome) {
  if (outcome.raised)
    throw BlockFailure(
        "the block raised an error in a method call instead of storing a "
        "message: " +
        outcome.raisedText);
  return {outcome.message != nullptr, outcome.message, outcome.messageText};
}

}  // namespace

std::vector<RefusalCase> refusalCases(const BlockInstance& instance,
                                      const SettledState& reference) {
  const kit::Dims& dims = instance.setup().signal.dims;
  const PortAttributes& output = reference.outputs.at(0);
  // The last four fields of a case are the anchor's attribute, side and port, and whether the
  // proposal goes after it. A case placed before its anchor needs no extra task, since the anchor
  // itself is the fresh proposal.
  std::vector<RefusalCase> cases = {
      {"uint8 on the data input",
       withValue(probe(Attribute::DataType, false, DATA_INPUT), DTYPE_UINT8), Attribute::DataType,
       false, DATA_INPUT, false},
      {"boolean on the data input",
       withValue(probe(Attribute::DataType, false, DATA_INPUT), DTYPE_BOOLEAN), Attribute::DataType,
       false, DATA_INPUT, false},
      {"int32 on the output", withValue(probe(Attribute::DataType, true, 0), DTYPE_INT32),
       Attribute::DataType, false, DATA_INPUT, false},
      {"data input dimensions that do not fit the sized output",
       withDims(probe(Attribute::Dims, false, DATA_INPUT), otherShape(dims)), Attribute::Dims,
       false, DATA_INPUT, true},
      {"output dimensions before the frame attribute",
       withDims(probe(Attribute::Dims, true, 0), {output.width, output.numDims, output.dims}),
       Attribute::FrameData, false, DATA_INPUT, false},
  };
  if (instance.ports().inputs > CONTROL_INPUT)
    cases.push_back({"a control input that is not a scalar",
                     withDims(probe(Attribute::Dims, false, CONTROL_INPUT), kit::Dims::vector(3)),
                     Attribute::Dims, false, CONTROL_INPUT, true});
  // A case needs both its own method and its anchor's: without the latter, no fresh proposal could
  // follow the refusal.
  std::erase_if(cases, [&](const RefusalCase& refusal) {
    const Task anchor{refusal.anchor, refusal.anchorOutput, refusal.anchorPort, {}, {}, {}, false};
    return !instance.canPropose(refusal.proposal) || !instance.canPropose(anchor);
  });
  return cases;
}

RefusalOutcome prepareWithProposal(BlockInstance& instance, const RefusalCase& refusal,
                                   int repeats) {
  instance.initialise();
  std::vector<Task> order;
  for (const Task& task : forwardOrder(instance.ports())) {
    const bool anchor = isAnchor(task, refusal);
    // With repeats 2, proposal P and anchor A, the order becomes P, P, A here, and A, P, P, A when
    // the case goes after its anchor.
    if (anchor && !refusal.after) order.insert(order.end(), repeats, refusal.proposal);
    order.push_back(task);
    if (anchor && refusal.after) {
      order.insert(order.end(), repeats, refusal.proposal);
      order.push_back(task);
    }
  }
  instance.settle(order, nullptr);
  instance.declareWork();
  // With no probe recorded the outcome stays "not refused". Otherwise the first probe decides, and
  // the repeats can be read from the instance.
  if (instance.probes().empty()) return {};
  return outcomeOf(instance.probes().front());
}

namespace {

std::vector<Task> rateProposals(PortCounts ports, bool continuous) {
  std::vector<Task> rates;
  for (const Task& task : forwardOrder(ports)) {
    if (task.attribute != Attribute::SampleTime) continue;
    Task rate = task;
    rate.sampleTime = continuous ? 0.0 : 1.0;
    // Continuous rates are probes, so a refusal is recorded, whereas the 1.0 rates are ordinary
    // proposals that have to be accepted.
    rate.probe = continuous;
    rates.push_back(rate);
  }
  return rates;
}

}  // namespace

std::vector<Task> continuousOrder(PortCounts ports) {
  std::vector<Task> order;
  for (const Task& task : forwardOrder(ports))
    if (task.attribute != Attribute::SampleTime) order.push_back(task);
  // The rates go behind all other proposals, so they can later be proposed again on their own.
  for (const Task& rate : rateProposals(ports, true)) order.push_back(rate);
  return order;
}

RefusalOutcome startWithContinuousTime(BlockInstance& instance) {
  instance.initialise();
  const std::vector<Task> order = continuousOrder(instance.ports());
  RefusalOutcome outcome;
  try {
    instance.settle(order, nullptr);
  } catch (const BlockFailure& failure) {
    // The sample-time check refused the continuous rates: a refusal too,
    // followed by the fresh proposals below.
    outcome.refused = true;
    outcome.messageText = failure.what();
  }
  // The first refusal among the probes is kept. If settling itself threw, the outcome is already
  // decided and the probes are not looked at.
  for (const Outcome& probed : instance.probes()) {
    if (outcome.refused) break;
    outcome = outcomeOf(probed);
  }
  if (outcome.refused) {
    instance.settle(rateProposals(instance.ports(), false), nullptr);
    instance.declareWork();
    instance.start();
    return outcome;
  }
  instance.declareWork();
  // Passing true hands a refusal in mdlStart back as an outcome. The rates are then settled again
  // at 1.0 and the instance is started a second time, without declaring the work widths again.
  const Outcome started = instance.start(true);
  if (started.raised || started.message != nullptr) {
    outcome = outcomeOf(started);
    instance.settle(rateProposals(instance.ports(), false), nullptr);
    instance.start();
  }
  return outcome;
}

}  // namespace plenvask::validate
