// A step check run behind the step loop on a thread of its own, so that a
// long run pays for the block's steps and little else: the loop copies each
// step's ports into a batch and hands full batches over; the check sees the
// steps in order, as it would right after each. What the check finds comes
// back to the loop's thread, to be passed on in step order.
#ifndef PLENVASK_SIM_RUN_THREADED_CHECK_H
#define PLENVASK_SIM_RUN_THREADED_CHECK_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/base/signal_elements.h"
#include "sim/profiles/block_profile.h"

namespace plenvask::sim {

// Aligned so that what each thread writes lies apart from the other's.
class alignas(64) ThreadedCheck {
 public:
  // Steps whose two ports hold more than this are checked where they are
  // made: a copy of them would cost as much as the check.
  static constexpr size_t WIDEST_STEP_BYTES = size_t{1} << 16;

  // check runs on the thread only while this lives and between drain()s;
  // data and output are the ports as the steps leave them.
  ThreadedCheck(StepCheck& check, const PortSignal& data, const PortSignal& output);
  ThreadedCheck(const ThreadedCheck&) = delete;
  ThreadedCheck& operator=(const ThreadedCheck&) = delete;
  // Stops the thread; steps not yet checked are dropped.
  ~ThreadedCheck();

  // The step just made, the one after the last step given (or any step
  // after a drain): its ports as they are now, and whether it reset. True
  // when it completed a batch and handed it over.
  bool step(long step, bool reset);
  // Hands the steps taken so far over and waits until they are checked;
  // rethrows what the check threw. Then the check may be used on the
  // calling thread until the next step().
  void drain();
  // Where the check's warnings go while it runs on the thread: kept, in
  // the order it gives them, until take().
  void keep(long step, const std::string& text);
  // The warnings kept so far, oldest first.
  std::vector<std::pair<long, std::string>> take();

 private:
  // A line of its own, apart from what the other thread writes.
  struct alignas(64) Batch {
    std::vector<unsigned char> data, output;
    std::vector<unsigned char> resets;
    long first = 0;    // the steps follow each other from this one
    size_t count = 0;  // set when the batch is handed over
  };
  void handOver();
  void checkBehind();
  void checkBatch(const Batch& batch);

  StepCheck& check_;
  PortSignal data_, output_;
  size_t dataBytes_, outputBytes_, stepsPerBatch_;
  // The step loop's thread alone, at every step.
  alignas(64) std::unique_ptr<Batch> filling_;
  size_t filled_ = 0;  // steps in filling_
  alignas(64) std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> ready_, spare_;
  size_t checking_ = 0;  // batches the thread has taken and not finished
  std::exception_ptr error_;
  bool failed_ = false;  // the thread checks nothing more
  std::vector<std::pair<long, std::string>> kept_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_RUN_THREADED_CHECK_H
