// Read-ahead: a reader thread fills chunks of steps, a few at most ahead of
// the steps, and hands each over whole; used chunks go back to be refilled.
// Wide steps are read one at most ahead, and their storage is not kept.
#include "sim/input/prefetch_source.h"

#include <utility>

#include "sim/base/worker_thread.h"

namespace plenvask::sim {

namespace {

// A chunk ends at whichever comes first, so that wide inputs are read
// ahead a few steps only.
constexpr size_t STEPS_PER_CHUNK = 4096;
constexpr size_t PARTS_PER_CHUNK = size_t{1} << 16;
constexpr size_t CHUNKS_AHEAD = 4;

}  // namespace

PrefetchSource::PrefetchSource(std::unique_ptr<DataSource> source)
    : source_(std::move(source)), total_(source_->totalSteps()) {
  for (size_t i = 0; i < CHUNKS_AHEAD; ++i) spare_.push_back(std::make_unique<Chunk>());
  reader_ = startWorkerThread([this] { readAhead(); });
}

PrefetchSource::~PrefetchSource() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  reader_.join();
}

void PrefetchSource::readAhead() {
  while (true) {
    std::unique_ptr<Chunk> chunk;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // A chunk's worth of parts waiting is enough read ahead.
      changed_.wait(
          lock, [this] { return stopping_ || (!spare_.empty() && readyParts_ < PARTS_PER_CHUNK); });
      if (stopping_) return;
      chunk = std::move(spare_.front());
      spare_.pop_front();
    }
    chunk->count = chunk->parts = 0;
    chunk->steps.resize(STEPS_PER_CHUNK);
    try {
      size_t& parts = chunk->parts;
      while (chunk->count < STEPS_PER_CHUNK && parts < PARTS_PER_CHUNK && !chunk->end)
        if (source_->next(chunk->steps[chunk->count]))
          parts += chunk->steps[chunk->count++].size();
        else
          chunk->end = true;
    } catch (...) {
      chunk->error = std::current_exception();
      chunk->end = true;
    }
    if (const std::optional<double> fraction = source_->fractionRead()) fraction_ = *fraction;
    const bool end = chunk->end;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      readyParts_ += chunk->parts;
      ready_.push_back(std::move(chunk));
    }
    changed_.notify_all();
    if (end) return;
  }
}

bool PrefetchSource::takeChunk() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (current_) {
    if (current_->end) return false;
    spare_.push_back(std::move(current_));
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return !ready_.empty(); });
  current_ = std::move(ready_.front());
  ready_.pop_front();
  // The reader may wait for the parts read ahead to go below a chunk's.
  const bool full = readyParts_ >= PARTS_PER_CHUNK;
  readyParts_ -= current_->parts;
  if (full) changed_.notify_all();
  position_ = 0;
  return true;
}

bool PrefetchSource::next(std::vector<double>& parts) {
  while (!current_ || position_ >= current_->count) {
    if (current_ && current_->end) {
      if (current_->error) std::rethrow_exception(std::exchange(current_->error, nullptr));
      return false;
    }
    if (!takeChunk()) return false;
  }
  std::vector<double>& step = current_->steps[position_++];
  parts.swap(step);
  // What a wide step gives back is freed rather than held for a refill.
  if (step.capacity() >= PARTS_PER_CHUNK) std::vector<double>().swap(step);
  return true;
}

std::optional<double> PrefetchSource::fractionRead() {
  const double fraction = fraction_;
  if (fraction < 0) return std::nullopt;
  return fraction;
}

}  // namespace plenvask::sim
