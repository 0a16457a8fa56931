// Batches of steps, a few at most ahead of the checking thread, handed over
// whole; checked batches go back to be refilled.
#include "sim/run/batched_check.h"

#include <algorithm>
#include <cstring>

#include "kit/block_host.h"
#include "sim/base/worker_thread.h"

namespace plenvask::sim {

namespace {

constexpr size_t STEPS_PER_BATCH = 4096;
constexpr size_t BYTES_PER_BATCH = size_t{1} << 20;
constexpr size_t BATCHES_AHEAD = 4;
// Steps whose two ports hold more than this are copied into a batch only to
// be checked behind the steps: checked where they are made, their copy
// would cost more than the call of the check it saves; and beyond the
// second, not at all: the copy costs the steps more than the check (a step
// of 1024 x 256 doubles in and out, measured, against one of 65536 doubles).
constexpr size_t COPIED_HERE_BYTES = size_t{4} << 10;
constexpr size_t COPIED_BEHIND_BYTES = size_t{1} << 20;
// Steps of fewer bytes are checked where their batches fill even where a
// thread could take them: its batches' cache lines, handed from core to
// core every few steps, cost a step of one sample more than the check.
constexpr size_t COPIED_BEHIND_LEAST = 32;

size_t portBytes(const PortSignal& port) {
  return port.parts() * kit::dataTypeSize(port.dataType);
}

}  // namespace

BatchedCheck::BatchedCheck(StepCheck& check, const PortSignal& data, const PortSignal& output)
    : check_(check),
      data_(data),
      output_(output),
      dataBytes_(portBytes(data)),
      outputBytes_(portBytes(output)) {
  for (size_t i = 0; i < BATCHES_AHEAD; ++i) spare_.push_back(std::make_unique<Batch>());
}

BatchedCheck::~BatchedCheck() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    ready_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

bool BatchedCheck::startRun(long first, const HeldSteps* held, bool behind) {
  // Batches still being checked behind are done before any is checked here.
  if (behind_ && !behind) drain();
  handOver();
  isHeld_ = held != nullptr;
  if (isHeld_) held_ = *held;
  heldFirst_ = first;
  const size_t stepBytes = isHeld_ ? held_.dataStep + held_.outputStep : dataBytes_ + outputBytes_;
  if (!isHeld_ && stepBytes < COPIED_BEHIND_LEAST) behind = false;
  if (!isHeld_ && stepBytes > (behind ? COPIED_BEHIND_BYTES : COPIED_HERE_BYTES)) return false;
  behind_ = behind;
  stepsPerBatch_ =
      std::clamp<size_t>(BYTES_PER_BATCH / std::max<size_t>(1, stepBytes), 1, STEPS_PER_BATCH);
  if (behind_ && !thread_.joinable()) thread_ = startWorkerThread([this] { checkBehind(); });
  return true;
}

bool BatchedCheck::stepAtBatchEnd(long step, bool reset) {
  if (!filling_) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !spare_.empty(); });
    filling_ = std::move(spare_.front());
    spare_.pop_front();
    lock.unlock();
    Batch& batch = *filling_;
    filled_ = 0;
    batch.first = step;
    batch.resets.resize(stepsPerBatch_);
    batch.dataSteps = {data_, dataBytes_, false};
    batch.outputSteps = {output_, outputBytes_, false};
    if (isHeld_) {
      const size_t before = static_cast<size_t>(step - heldFirst_);
      batch.dataSteps = {data_, held_.dataStep, held_.cOrder};
      batch.outputSteps = {output_, held_.outputStep, held_.cOrder};
      batch.dataSteps.port.data = const_cast<unsigned char*>(
          static_cast<const unsigned char*>(held_.data) + before * held_.dataStep);
      batch.outputSteps.port.data = const_cast<unsigned char*>(
          static_cast<const unsigned char*>(held_.output) + before * held_.outputStep);
    } else {
      batch.data.resize(stepsPerBatch_ * dataBytes_);
      batch.output.resize(stepsPerBatch_ * outputBytes_);
      batch.dataSteps.port.data = batch.data.data();
      batch.outputSteps.port.data = batch.output.data();
    }
  }
  addStep(reset);
  if (filled_ < stepsPerBatch_) return false;
  handOver();
  return true;
}

void BatchedCheck::handOver() {
  if (!filling_ || filled_ == 0) return;
  filling_->count = filled_;
  if (!behind_) {
    // Here and now; the batch is refilled next.
    std::unique_ptr<Batch> batch = std::move(filling_);
    const auto refill = [this, &batch] {
      const std::lock_guard<std::mutex> lock(mutex_);
      spare_.push_back(std::move(batch));
    };
    try {
      checkBatch(*batch);
    } catch (...) {
      refill();
      throw;
    }
    refill();
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back(std::move(filling_));
  }
  changed_.notify_all();
}

void BatchedCheck::drain() {
  handOver();
  if (!behind_) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return (ready_.empty() && checking_ == 0) || error_; });
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void BatchedCheck::keep(long step, const std::string& text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  kept_.emplace_back(step, text);
}

std::vector<std::pair<long, std::string>> BatchedCheck::take() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(kept_, {});
}

void BatchedCheck::checkBatch(const Batch& batch) {
  check_.steps(batch.first, batch.count, batch.dataSteps, batch.resets.data(), batch.outputSteps);
}

void BatchedCheck::checkBehind() {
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
    std::exception_ptr error;
    // After a batch the check failed in, nothing more is checked.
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
        failed_ = true;
      }
      spare_.push_back(std::move(batch));
    }
    changed_.notify_all();
  }
}

}  // namespace plenvask::sim
