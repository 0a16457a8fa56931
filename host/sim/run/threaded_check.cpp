// Batches of steps, a few at most ahead of the checking thread, handed over
// whole; checked batches go back to be refilled.
#include "sim/run/threaded_check.h"

#include <algorithm>
#include <cstring>

#include "kit/block_host.h"
#include "sim/base/small_copy.h"
#include "sim/base/worker_thread.h"

namespace plenvask::sim {

namespace {

// Copies each step's ports into a batch on the step loop's thread and runs the check over whole
// batches on a second thread. A batch goes from spare_ to filling_, then through ready_ to the
// checking thread and back to spare_, so one side owns it at a time and its bytes need no lock.
// The queues, the count of batches being checked, the kept warnings and the error are shared under
// mutex_, and one condition variable wakes both sides. The loop's thread may use the check itself
// only after drain().
constexpr size_t STEPS_PER_BATCH = 4096;
constexpr size_t BYTES_PER_BATCH = size_t{1} << 20;
constexpr size_t BATCHES_AHEAD = 4;

size_t portBytes(const PortSignal& port) {
  return port.parts() * kit::dataTypeSize(port.dataType);
}

}  // namespace

ThreadedCheck::ThreadedCheck(StepCheck& check, const PortSignal& data, const PortSignal& output)
    : check_(check),
      data_(data),
      output_(output),
      dataBytes_(portBytes(data)),
      outputBytes_(portBytes(output)) {
  // Ports of 64 bytes in all would give 16384 steps, cut to 4096; ports of 1024 bytes give 1024.
  // The inner maximum avoids a division by zero, and the lower bound keeps room for one step
  // however wide.
  stepsPerBatch_ = std::clamp<size_t>(
      BYTES_PER_BATCH / std::max<size_t>(1, dataBytes_ + outputBytes_), 1, STEPS_PER_BATCH);
  for (size_t i = 0; i < BATCHES_AHEAD; ++i) {
    auto batch = std::make_unique<Batch>();
    batch->data.resize(stepsPerBatch_ * dataBytes_);
    batch->output.resize(stepsPerBatch_ * outputBytes_);
    batch->resets.resize(stepsPerBatch_);
    spare_.push_back(std::move(batch));
  }
  thread_ = startWorkerThread([this] { checkBehind(); });
}

ThreadedCheck::~ThreadedCheck() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    ready_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

bool ThreadedCheck::step(long step, bool reset) {
  if (!filling_) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Holds the step loop back while all the batches are queued or being checked, which bounds the
    // memory used.
    changed_.wait(lock, [this] { return !spare_.empty(); });
    filling_ = std::move(spare_.front());
    spare_.pop_front();
    filled_ = 0;
    filling_->first = step;
  }
  Batch& batch = *filling_;
  const size_t at = filled_++;
  copySmall(batch.data.data() + at * dataBytes_, data_.data, dataBytes_);
  copySmall(batch.output.data() + at * outputBytes_, output_.data, outputBytes_);
  batch.resets[at] = reset ? 1 : 0;
  if (filled_ < stepsPerBatch_) return false;
  handOver();
  return true;
}

void ThreadedCheck::handOver() {
  filling_->count = filled_;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back(std::move(filling_));
  }
  changed_.notify_all();
}

void ThreadedCheck::drain() {
  if (filling_ && filled_ > 0) handOver();
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough: a batch already taken is counted in checking_ until it is done.
  // An error ends the wait early.
  changed_.wait(lock, [this] { return (ready_.empty() && checking_ == 0) || error_; });
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void ThreadedCheck::keep(long step, const std::string& text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  kept_.emplace_back(step, text);
}

std::vector<std::pair<long, std::string>> ThreadedCheck::take() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(kept_, {});
}

void ThreadedCheck::checkBatch(const Batch& batch) {
  PortSignal data = data_, output = output_;
  for (size_t i = 0; i < batch.count; ++i) {
    data.data = const_cast<unsigned char*>(batch.data.data() + i * dataBytes_);
    output.data = const_cast<unsigned char*>(batch.output.data() + i * outputBytes_);
    check_.step(batch.first + static_cast<long>(i), data, batch.resets[i] != 0, output);
  }
}

void ThreadedCheck::checkBehind() {
  while (true) {
    std::unique_ptr<Batch> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
      if (stopping_) return;
      batch = std::move(ready_.front());
      ready_.pop_front();
      ++checking_;
    }
    // A batch left unchecked after a failure still goes back to spare_, or the step loop would
    // wait forever for one to fill.
    std::exception_ptr error;
    // After a step the check failed at, nothing more is checked.
    if (!failed_) try {
        checkBatch(*batch);
      } catch (...) {
        error = std::current_exception();
      }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      --checking_;
      if (error) {
        error_ = error;
        // Stays set after drain() has cleared error_, so later batches are passed over too.
        failed_ = true;
      }
      spare_.push_back(std::move(batch));
    }
    changed_.notify_all();
  }
}

}  // namespace plenvask::sim
