// Isolation: two instances fed different signals, every call of one followed
// by the same call of the other, give what each gives alone; a refusal on
// one changes nothing of the other.
#include "validate/checks.h"
#include "validate/refusal_cases.h"

namespace plenvask::validate {

namespace {

// Runs two instances of one block in turns, call by call, and compares each with a run made on its
// own, so that state shared between them can show up as a difference. The second instance is fed
// the first one's signal reversed, since equal signals could hide a mix-up. A further round, made
// when the block offers a refusal case, slips that proposal into the second instance while both
// are being settled, and then judges the first alone.
struct Pair {
  RunResult first, second;
};

// Both instances call by call; the second is given the refusal's proposal
// before its anchor, when there is one.
Pair interleaved(const BlockSetup& one, const BlockSetup& other, const RefusalCase* refusal,
                 std::string& problem) {
  BlockInstance a(one), b(other);
  a.initialise();
  b.initialise();
  // The order is built from a's ports and used for both, as both instances have the same entry and
  // parameters.
  for (const Task& task : forwardOrder(a.ports())) {
    const bool anchor = refusal != nullptr && task.attribute == refusal->anchor &&
                        task.output == refusal->anchorOutput && task.port == refusal->anchorPort;
    if (anchor) {
      // Taken right before b's proposal, so that a difference found after it comes from b's call
      // and not from a's own settling.
      const SettledState before = a.settled();
      const Outcome refused = b.propose(refusal->proposal, nullptr);
      if (refused.message != nullptr && a.record()->errorMessage != nullptr)
        problem = "a refusal of the other instance stored a message in this one's record";
      else if (const std::string change = firstDifference(before, a.settled()); !change.empty())
        problem = "a refusal of the other instance changed this one: " + change;
    }
    a.settleOne(task, nullptr);
    b.settleOne(task, nullptr);
  }
  a.endSettling();
  b.endSettling();
  a.declareWork();
  b.declareWork();
  Pair pair;
  pair.first.settled = a.settled();
  pair.second.settled = b.settled();
  a.start();
  b.start();
  // The bound comes from one's signal, so the other signal needs at least as many steps.
  for (size_t index = 0; index < one.signal.steps.size(); ++index) {
    a.step(index);
    b.step(index);
  }
  a.finish();
  b.finish();
  pair.first.outputs = a.outputs();
  pair.first.layout = a.outputLayout();
  pair.second.outputs = b.outputs();
  pair.second.layout = b.outputLayout();
  return pair;
}

std::string pairProblem(const Pair& alone, const Pair& together) {
  std::string difference = compareRuns(alone.first, together.first);
  if (!difference.empty()) return "the first instance: " + difference;
  difference = compareRuns(alone.second, together.second);
  if (!difference.empty()) return "the second instance: " + difference;
  return {};
}

}  // namespace

CheckResult checkIsolation(const CheckContext& context) {
  const BlockSetup one = context.blockSetup();
  BlockSetup other = one;
  other.signal = reversed(one.signal);
  const Pair alone{runSimulation(one), runSimulation(other)};
  std::string problem;
  const Pair together = interleaved(one, other, nullptr, problem);
  problem = pairProblem(alone, together);
  if (!problem.empty()) return failed("interleaved with another instance, " + problem);

  std::vector<RefusalCase> cases;
  {
    // This instance goes out of scope with the braces, before the next interleaved run creates its
    // own two.
    BlockInstance instance(one);
    instance.initialise();
    cases = refusalCases(instance, alone.first.settled);
  }
  if (cases.empty()) return passed("interleaved instances agree with separate runs");
  const Pair afterRefusal = interleaved(one, other, &cases.front(), problem);
  if (!problem.empty()) return failed(problem);
  // Only the first instance is compared: the second was given an extra proposal that its run alone
  // never had.
  const std::string difference = compareRuns(alone.first, afterRefusal.first);
  if (!difference.empty())
    return failed("beside another instance given " + cases.front().name + ": " + difference);
  return passed("interleaved instances agree with separate runs, also beside a refusal");
}

}  // namespace plenvask::validate
