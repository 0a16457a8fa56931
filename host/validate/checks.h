// The checks, each a function of the context, and their table.
#ifndef PLENVASK_VALIDATE_CHECKS_H
#define PLENVASK_VALIDATE_CHECKS_H

#include <span>
#include <string_view>

#include "validate/check_context.h"
#include "validate/check_result.h"

namespace plenvask::validate {

CheckResult checkLoading(const CheckContext& context);
CheckResult checkInitialisation(const CheckContext& context);
CheckResult checkHostOrder(const CheckContext& context);
CheckResult checkHostFields(const CheckContext& context);
CheckResult checkMessages(const CheckContext& context);
CheckResult checkPropagationOrders(const CheckContext& context);
CheckResult checkRefusals(const CheckContext& context);
CheckResult checkIsolation(const CheckContext& context);
CheckResult checkDeterminism(const CheckContext& context);
CheckResult checkStepAllocation(const CheckContext& context);
CheckResult checkFinish(const CheckContext& context);
CheckResult checkTiming(const CheckContext& context);

struct Check {
  const char* name;
  const char* description;  // one line
  CheckResult (*run)(const CheckContext& context);
};

// Every check, in the order they run.
std::span<const Check> allChecks();
// The check of that name; null when there is none.
const Check* findCheck(std::string_view name);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_CHECKS_H
