// The watch of a session's calls: the block window just around each, the
// observer outside it.
#include "validate/session_watch.h"

#include "plenvask/host_flags.h"
#include "validate/session.h"

namespace plenvask::validate {

void SessionWatch::before(double /*flag*/) noexcept {
  if (observer_ != nullptr) observer_->before(session_);
  servicesBefore_ = session_.host().serviceCalls().size();
  window_.emplace();
}

void SessionWatch::after(double flag) noexcept {
  window_->close();
  allocations_ = window_->allocations();
  window_.reset();
  if (observer_ == nullptr) return;
  const std::string call = flag == static_cast<double>(FLAG_INITIALISATION)
                               ? std::string("the initialisation call")
                               : "flag " + std::to_string(static_cast<int>(flag));
  observer_->after(session_, call, servicesBefore_);
}

}  // namespace plenvask::validate
