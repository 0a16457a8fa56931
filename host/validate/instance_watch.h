// What the validator sees of every call of an instance's entry, installed on
// the host as its call watch: the block's allocations inside the call (a
// block window of the allocation counter opened just around it) and an
// observer told before and after it.
#ifndef PLENVASK_VALIDATE_INSTANCE_WATCH_H
#define PLENVASK_VALIDATE_INSTANCE_WATCH_H

#include <cstddef>
#include <optional>
#include <string>

#include "kit/call_watch.h"
#include "validate/alloc_counter.h"

namespace plenvask::validate {

class BlockInstance;

// Sees every call of the entry: before it and after it.
class CallObserver {
 public:
  virtual ~CallObserver() = default;
  virtual void before(BlockInstance& instance) = 0;
  // call: "the initialisation call", "flag 104"; servicesBefore: the number
  // of service calls logged before this call.
  virtual void after(BlockInstance& instance, const std::string& call, size_t servicesBefore) = 0;
};

class InstanceWatch : public kit::CallWatch {
 public:
  explicit InstanceWatch(BlockInstance& instance) : instance_(instance) {}
  void setObserver(CallObserver* observer) { observer_ = observer; }
  // The allocations made inside the last call.
  long allocations() const { return allocations_; }

  void before(double flag) noexcept override;
  void after(double flag) noexcept override;

 private:
  BlockInstance& instance_;
  CallObserver* observer_ = nullptr;
  size_t servicesBefore_ = 0;
  std::optional<alloc::BlockWindow> window_;
  long allocations_ = 0;
};

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_INSTANCE_WATCH_H
