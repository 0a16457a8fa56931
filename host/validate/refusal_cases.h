// Proposals a host may make that a block may refuse, each placed in the
// forward order of proposals, and the fresh proposal that follows a refusal.
#ifndef PLENVASK_VALIDATE_REFUSAL_CASES_H
#define PLENVASK_VALIDATE_REFUSAL_CASES_H

#include <optional>
#include <string>
#include <vector>

#include "validate/reference_run.h"

namespace plenvask::validate {

struct RefusalCase {
  std::string name;
  Task proposal;  // the proposal the block may refuse
  // Where it goes: before the forward proposal of this attribute and port
  // (which then is the fresh proposal), or after it (which then is made again).
  Attribute anchor;
  bool anchorOutput;
  int32_t anchorPort;
  bool after;
};

// The cases that fit the block's ports and methods, for a block whose
// forward run settled as reference.
std::vector<RefusalCase> refusalCases(const BlockInstance& instance, const SettledState& reference);

// What happened to a case's proposal.
struct RefusalOutcome {
  bool refused = false;
  const char* message = nullptr;  // the stored text's address, when refused
  std::string messageText;
};

// Initialises the instance and settles it in the forward order with the
// case's proposal in its place; a refusal is noted and followed by the fresh
// proposal. The proposal is made repeats times in a row. Afterwards the
// instance is prepared (work widths declared).
RefusalOutcome prepareWithProposal(BlockInstance& instance, const RefusalCase& refusal,
                                   int repeats = 1);

// The same for a continuous sample time (0.0) on every port, which a block
// may refuse while the rates settle or in mdlStart; the fresh proposal is
// the host's rate again, then mdlStart once more. Afterwards the instance is
// started.
RefusalOutcome startWithContinuousTime(BlockInstance& instance);

// The forward order with every rate proposed as 0.0 (continuous), each a probe.
std::vector<Task> continuousOrder(PortCounts ports);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_REFUSAL_CASES_H
