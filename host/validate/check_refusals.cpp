// Refusals: each proposal of the table that the block refuses is followed by
// the fresh proposal, and the simulation must then equal one that never saw
// the refusal.
#include "validate/checks.h"
#include "validate/refusal_cases.h"

namespace plenvask::validate {

namespace {

// Why the simulation after a refusal differs from the reference; empty when
// it does not.
std::string recoveryProblem(BlockInstance& instance, const RunResult& reference, bool started) {
  RunResult after;
  after.settled = instance.settled();
  if (!started) instance.start();
  after.outputs = instance.runSteps();
  after.layout = instance.outputLayout();
  instance.finish();
  return compareRuns(reference, after);
}

}  // namespace

CheckResult checkRefusals(const CheckContext& context) {
  const BlockSetup setup = context.blockSetup();
  const RunResult reference = runSimulation(setup);
  std::vector<RefusalCase> cases;
  {
    BlockInstance instance(setup);
    instance.initialise();
    cases = refusalCases(instance, reference.settled);
  }
  cases.push_back({"a continuous sample time", {}, Attribute::SampleTime, false, 0, false});
  std::string refused;
  int accepted = 0;
  for (const RefusalCase& refusal : cases) {
    BlockInstance instance(setup);
    const bool continuous = &refusal == &cases.back();
    RefusalOutcome outcome;
    std::string problem;
    try {
      outcome =
          continuous ? startWithContinuousTime(instance) : prepareWithProposal(instance, refusal);
      if (outcome.refused) problem = recoveryProblem(instance, reference, continuous);
    } catch (const BlockFailure& failure) {
      problem = failure.what();
    }
    const std::string what =
        refusal.name + (outcome.refused ? " was refused (\"" + outcome.messageText + "\")" : "");
    if (!problem.empty())
      return failed(what + (outcome.refused ? "; after the fresh proposal " : ": ") + problem);
    if (outcome.refused)
      refused += (refused.empty() ? "" : ", ") + refusal.name;
    else
      ++accepted;
  }
  if (refused.empty()) return passed("no proposal refused; " + std::to_string(accepted) + " taken");
  return passed("recovers from: " + refused + "; " + std::to_string(accepted) + " taken");
}

}  // namespace plenvask::validate
