// The profile's step check told of the steps many at a time, in batches:
// a batch refers to the steps where the run holds them in memory until it
// ends (Python's arrays), or holds copies of small steps' ports; a wide step
// that is held nowhere else is checked on its ports as it is made. Full
// batches are checked on a thread of their own behind the step loop where a
// run asks for it, else on the loop's thread as they fill; either way the
// check sees the steps in order, and what it finds is passed on in step
// order from the loop's thread.
#ifndef PLENVASK_SIM_RUN_BATCHED_CHECK_H
#define PLENVASK_SIM_RUN_BATCHED_CHECK_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/base/signal_elements.h"
#include "sim/base/small_copy.h"
#include "sim/profiles/block_profile.h"

namespace plenvask::sim {

// Where a run holds its steps until it ends: the run's first step's data
// and output, each laid out as the ports hold them or, where cOrder, a
// matrix in C order; and the bytes from one step to the next.
struct HeldSteps {
  const void* data = nullptr;
  const void* output = nullptr;
  size_t dataStep = 0, outputStep = 0;
  bool cOrder = false;
};

// Aligned so that what each thread writes lies apart from the other's.
class alignas(64) BatchedCheck {
 public:
  // check is told of the steps only through this, until it is gone; data
  // and output are the ports as the steps leave them.
  BatchedCheck(StepCheck& check, const PortSignal& data, const PortSignal& output);
  BatchedCheck(const BatchedCheck&) = delete;
  BatchedCheck& operator=(const BatchedCheck&) = delete;
  // Stops the thread; steps not yet checked are dropped.
  ~BatchedCheck();

  // Before a run, when the checks are idle (after drain()): where its steps
  // lie from its first step on (null: in the ports only), and whether its
  // batches are checked on the check's thread (started the first time).
  // False where its steps are best checked one by one on their ports as
  // they are made, which the caller then does: wide steps held nowhere else.
  bool startRun(long first, const HeldSteps* held, bool behind);
  // The step just made, after its output was taken; the one after the last
  // step given since startRun. True when a batch was handed over, whose
  // findings take() may give. Most steps only join the batch being filled.
  bool step(long step, bool reset) {
    if (!filling_ || filled_ + 1 >= stepsPerBatch_) return stepAtBatchEnd(step, reset);
    addStep(reset);
    return false;
  }
  // Hands the steps given so far over, without waiting for their check.
  void handOver();
  // Checks the steps given so far, waiting for the thread where it checks
  // them; rethrows what the check threw. Then the check may be used on the
  // calling thread until the next step().
  void drain();
  // Where the check's findings go while it runs in batches: kept, in the
  // order it gives them, until take().
  void keep(long step, const std::string& text);
  // The findings kept so far, oldest first.
  std::vector<std::pair<long, std::string>> take();

 private:
  // A line of its own, apart from what the other thread writes.
  struct alignas(64) Batch {
    std::vector<unsigned char> data, output;  // copies of the steps' ports
    std::vector<uint8_t> resets;
    long first = 0;    // the steps follow each other from this one
    size_t count = 0;  // set when the batch is handed over
    // Where the steps lie: the copies, or where the run holds them.
    PortSteps dataSteps, outputSteps;
  };
  void checkBatch(const Batch& batch);
  // A step that takes a fresh batch or fills one.
  bool stepAtBatchEnd(long step, bool reset);
  // The step into filling_: its ports copied where the run holds it nowhere.
  void addStep(bool reset) {
    Batch& batch = *filling_;
    const size_t at = filled_++;
    if (!isHeld_) {
      copySmall(batch.data.data() + at * dataBytes_, data_.data, dataBytes_);
      copySmall(batch.output.data() + at * outputBytes_, output_.data, outputBytes_);
    }
    batch.resets[at] = reset ? 1 : 0;
  }
  void checkBehind();

  StepCheck& check_;
  PortSignal data_, output_;
  size_t dataBytes_, outputBytes_;
  // This run's: where its steps lie, the steps a batch takes, and where
  // batches are checked.
  HeldSteps held_;
  bool isHeld_ = false, behind_ = false;
  long heldFirst_ = 0;
  size_t stepsPerBatch_ = 1;
  // The step loop's thread alone, at every step.
  alignas(64) std::unique_ptr<Batch> filling_;
  size_t filled_ = 0;  // steps in filling_
  alignas(64) std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> ready_, spare_;
  size_t checking_ = 0;  // batches the thread has taken and not finished
  std::exception_ptr error_;
  bool failed_ = false;  // the check failed: nothing more is checked
  std::vector<std::pair<long, std::string>> kept_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_RUN_BATCHED_CHECK_H
