// Host fields: a whole simulation with every call watched by the guard.
#include "validate/checks.h"
#include "validate/host_fields.h"
#include "validate/reference_run.h"

namespace plenvask::validate {

CheckResult checkHostFields(const CheckContext& context) {
  HostFieldGuard guard;
  BlockInstance instance(context.blockSetup());
  instance.setObserver(&guard);
  prepare(instance, {}, nullptr);
  complete(instance);
  if (!guard.violation().empty()) return failed(guard.violation());
  return passed(std::to_string(guard.callsWatched()) + " calls left every host field as it was");
}

}  // namespace plenvask::validate
