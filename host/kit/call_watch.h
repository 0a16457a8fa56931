// What watches the calls of a block's entry: told just before and just after
// each one, by the one place that calls the entry.
#ifndef PLENVASK_KIT_CALL_WATCH_H
#define PLENVASK_KIT_CALL_WATCH_H

namespace plenvask::kit {

class CallWatch {
 public:
  virtual ~CallWatch() = default;
  // flag: the FLAG the call carries (0 for an initialisation call). Neither
  // hook may throw; both run on the calling thread, and after() runs also
  // when the block raised an error.
  virtual void before(double flag) noexcept = 0;
  virtual void after(double flag) noexcept = 0;
};

}  // namespace plenvask::kit

#endif  // PLENVASK_KIT_CALL_WATCH_H
