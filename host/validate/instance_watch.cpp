// The watch of an instance's calls: the block window just around each, the
// observer outside it.
#include "validate/instance_watch.h"

#include "plenvask/host_flags.h"
#include "validate/block_instance.h"

namespace plenvask::validate {

void InstanceWatch::before(double /*flag*/) noexcept {
  if (observer_ != nullptr) observer_->before(instance_);
  servicesBefore_ = instance_.host().serviceCalls().size();
  window_.emplace();
}

void InstanceWatch::after(double flag) noexcept {
  window_->close();
  allocations_ = window_->allocations();
  window_.reset();
  if (observer_ == nullptr) return;
  const std::string call = flag == static_cast<double>(FLAG_INITIALISATION)
                               ? std::string("the initialisation call")
                               : "flag " + std::to_string(static_cast<int>(flag));
  observer_->after(instance_, call, servicesBefore_);
}

}  // namespace plenvask::validate
