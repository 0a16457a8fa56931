// A run of calls: the scope, the capture and the return point set up once.
#include "kit/call_run.h"

#include <csetjmp>

namespace plenvask::kit {

CallRun::CallRun(KobEntry entry, const std::array<ArrayHandle, 2>& leftArgs,
                 const std::array<ArrayHandle, 4>& rightArgs, double flag, CallWatch* watch,
                 WarningCapture& capture)
    : entry_(entry),
      left_(leftArgs),
      right_(rightArgs),
      flag_(flag),
      watch_(watch),
      capture_(capture),
      scope_(qyOpenScope()) {
  point_.errorText = text_;
  point_.errorTextSize = sizeof text_;
  kobPushReturnPoint(&point_);
  capture_.begin();
}

CallRun::~CallRun() {
  capture_.end();
  kobPopReturnPoint(&point_);
  qyCloseScope(scope_);
}

void CallRun::renewScope() {
  qyCloseScope(scope_);
  scope_ = qyOpenScope();
}

bool CallRun::loopThrough(void (*body)(void*), void* context) {
  // Nothing of this frame changes between setjmp and the jump: what the
  // loop keeps lives in the members and in body.
  if (setjmp(point_.jump) != 0) {
    if (watch_ != nullptr) watch_->after(flag_);
    if (scope_ != nullptr && qyScopeSize(scope_) != 0) renewScope();
    return false;
  }
  body(context);
  return true;
}

}  // namespace plenvask::kit
