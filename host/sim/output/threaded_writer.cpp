// Steps gathered in chunks of their values, handed to a writer thread a few
// chunks at most ahead of it. A step as wide as a chunk or wider is written
// where it is given: handing it over would take a copy of the whole step.
#include "sim/output/threaded_writer.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "sim/base/worker_thread.h"

namespace plenvask::sim {

namespace {

// Steps are copied into the chunk being filled; a full chunk passes through ready_ to the worker
// thread, which replays its steps into the inner writer and returns it through spare_. The chunks
// circulate, so a caller that gets too far ahead waits in takeSpare. While the worker runs, mutex_
// guards both queues, stopping_ and error_, and changed_ signals in both directions. Finishing
// joins the worker before the calling thread finishes the inner writer.
constexpr size_t VALUES_PER_CHUNK = 8192;
constexpr size_t CHUNKS_AHEAD = 4;

class ThreadedWriter : public OutputWriter {
 public:
  ThreadedWriter(std::unique_ptr<OutputWriter> inner, const OutputShape& shape)
      : inner_(std::move(inner)),
        stride_(static_cast<size_t>(shape.dims.width) * (shape.complex ? 2 : 1)) {
    // A stride of 3 gives 8192 / 3 = 2730 steps a chunk; a stride of 0 is divided as 1.
    stepsPerChunk_ = std::max<size_t>(1, VALUES_PER_CHUNK / std::max<size_t>(1, stride_));
    for (size_t i = 0; i < CHUNKS_AHEAD; ++i) spare_.push_back(std::make_unique<Chunk>());
    writer_ = startWorkerThread([this] { writeBehind(); });
  }
  ThreadedWriter(const ThreadedWriter&) = delete;
  ThreadedWriter& operator=(const ThreadedWriter&) = delete;
  ~ThreadedWriter() override { stop(); }

  void write(long step, const double* values) override {
    // The stride is fixed, so such a writer never fills a chunk and the worker never calls the
    // inner writer at the same time.
    if (stride_ >= VALUES_PER_CHUNK) return inner_->write(step, values);
    if (!filling_) filling_ = takeSpare();
    // Only the first step's number is kept; the worker numbers the others first + i, so steps must
    // come consecutively.
    if (filling_->steps == 0) filling_->first = step;
    double* into = filling_->values.data() + filling_->steps * stride_;
    if (stride_ == 1)
      *into = *values;
    else
      std::memcpy(into, values, stride_ * sizeof(double));
    if (++filling_->steps == stepsPerChunk_) handOver();
  }

  void finish() override { end(false); }
  void finishAfterFailure() override { end(true); }

 private:
  // Consecutive steps' values, from step first on.
  struct Chunk {
    long first = 0;
    size_t steps = 0;
    std::vector<double> values;
  };

  void end(bool afterFailure) {
    if (finished_) return;
    finished_ = true;
    // The partly filled chunk must be queued before stop, because a stopping worker leaves as soon
    // as ready_ is empty.
    if (filling_ && filling_->steps > 0) handOver();
    stop();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    if (afterFailure)
      inner_->finishAfterFailure();
    else
      inner_->finish();
  }

  std::unique_ptr<Chunk> takeSpare() {
    std::unique_lock<std::mutex> lock(mutex_);
    // An error ends the wait too, since a failed worker returns no more chunks.
    changed_.wait(lock, [this] { return !spare_.empty() || error_; });
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    std::unique_ptr<Chunk> chunk = std::move(spare_.front());
    spare_.pop_front();
    chunk->steps = 0;
    chunk->values.resize(stepsPerChunk_ * stride_);
    return chunk;
  }

  void handOver() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      // The move leaves filling_ null, which makes the next write take a spare.
      ready_.push_back(std::move(filling_));
    }
    changed_.notify_all();
  }

  void stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    // After the first join the thread is no longer joinable, so the destructor can call stop again
    // after finish.
    if (writer_.joinable()) writer_.join();
  }

  void writeBehind() {
    while (true) {
      std::unique_ptr<Chunk> chunk;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
        if (ready_.empty()) return;  // stopping, and everything handed over is written
        chunk = std::move(ready_.front());
        ready_.pop_front();
      }
      // The inner writer runs without the lock, so the caller can fill and hand over chunks
      // meanwhile.
      try {
        for (size_t i = 0; i < chunk->steps; ++i)
          inner_->write(chunk->first + static_cast<long>(i), chunk->values.data() + i * stride_);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex_);
        error_ = std::current_exception();
        // Chunks queued behind the failed step are dropped, and the notification wakes a caller
        // waiting for a spare.
        ready_.clear();
        changed_.notify_all();
        return;
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back(std::move(chunk));
      }
      changed_.notify_all();
    }
  }

  std::unique_ptr<OutputWriter> inner_;
  size_t stride_, stepsPerChunk_ = 1;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Chunk>> ready_, spare_;
  std::unique_ptr<Chunk> filling_;
  std::exception_ptr error_;
  bool stopping_ = false, finished_ = false;
  std::thread writer_;
};

}  // namespace

std::unique_ptr<OutputWriter> makeThreadedWriter(std::unique_ptr<OutputWriter> inner,
                                                 const OutputShape& shape) {
  return std::make_unique<ThreadedWriter>(std::move(inner), shape);
}

}  // namespace plenvask::sim
