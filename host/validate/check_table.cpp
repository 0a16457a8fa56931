// The table of checks, and the status words.
#include <array>

#include "validate/checks.h"

namespace plenvask::validate {

namespace {

// Keeps the checks in one constant array, which allChecks hands out whole and findCheck searches
// by name. A new check becomes reachable through both by an entry here, and the order of the
// entries is the order in which a caller walking the span meets them. The array lives as long as
// the program, so the span and the pointers given out stay valid. The word for a check's outcome
// comes from statusWord, which does not use the table.
constexpr std::array CHECKS{
    Check{"loading",
          "loads with RTLD_NOW, exports kobFunction only, refuses a copy under another name",
          checkLoading},
    Check{"initialisation",
          "38-element sizes vector with the record version; slots agree with portFlags; direct "
          "call",
          checkInitialisation},
    Check{"host-order",
          "runs as plenvask-sim runs it: every flag the host sends, in its order, --codegen's too",
          checkHostOrder},
    Check{"host-fields", "leaves every host field, host slot and context pointer as it was",
          checkHostFields},
    Check{"messages",
          "stores constant, NUL-terminated message texts from its read-only data, the same "
          "each time",
          checkMessages},
    Check{"propagation-orders",
          "settles the same attributes and outputs in forward, backward and random orders",
          checkPropagationOrders},
    Check{"refusals", "a refused proposal leaves the block able to complete the same simulation",
          checkRefusals},
    Check{"isolation", "two interleaved instances share nothing, refusals included",
          checkIsolation},
    Check{"determinism",
          "the same signal gives the same bits twice, and from the build of --compare-block",
          checkDeterminism},
    Check{"step-allocation", "an output step allocates nothing", checkStepAllocation},
    Check{"finish", "mdlFinish after any failure point leaves nothing to free twice or never",
          checkFinish},
    Check{"timing", "the cost of one output step through kobFunction (informative)", checkTiming},
};

}  // namespace

std::span<const Check> allChecks() {
  return CHECKS;
}

const Check* findCheck(std::string_view name) {
  // The loop variable has to stay a reference, because the address returned must be that of the
  // table's entry and not of a local copy. The match is exact, and an unknown name gives null.
  for (const Check& check : CHECKS)
    if (name == check.name) return &check;
  return nullptr;
}

const char* statusWord(Status status) {
  switch (status) {
    case Status::Pass:
      return "PASS";
    case Status::Fail:
      return "FAIL";
    case Status::Skip:
      return "SKIP";
  }
  // Reached only by a value that is none of the enumerators, such as one made by a cast.
  return "?";
}

}  // namespace plenvask::validate
