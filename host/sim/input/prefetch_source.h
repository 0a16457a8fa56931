// A data source read ahead on a thread of its own, so that parsing a text
// input overlaps the block's steps. The steps, and any error after the
// steps before it, arrive in the input's order.
#ifndef PLENVASK_SIM_INPUT_PREFETCH_SOURCE_H
#define PLENVASK_SIM_INPUT_PREFETCH_SOURCE_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/input/data_source.h"

namespace plenvask::sim {

class PrefetchSource : public DataSource {
 public:
  // Takes source over; it must not be used from elsewhere any more.
  explicit PrefetchSource(std::unique_ptr<DataSource> source);
  PrefetchSource(const PrefetchSource&) = delete;
  PrefetchSource& operator=(const PrefetchSource&) = delete;
  ~PrefetchSource() override;

  bool next(std::vector<double>& parts) override;
  std::optional<uint64_t> totalSteps() const override { return total_; }
  std::optional<double> fractionRead() override;
  std::string elementColumn(size_t element) const override {
    return source_->elementColumn(element);
  }

 private:
  // Steps read in one go, with what ended the reading after them.
  struct Chunk {
    std::vector<std::vector<double>> steps;
    size_t count = 0, parts = 0;
    bool end = false;
    std::exception_ptr error;
  };
  void readAhead();
  bool takeChunk();

  std::unique_ptr<DataSource> source_;
  std::optional<uint64_t> total_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Chunk>> ready_, spare_;
  std::unique_ptr<Chunk> current_;
  size_t position_ = 0;
  size_t readyParts_ = 0;  // parts of the chunks in ready_
  bool stopping_ = false;
  std::atomic<double> fraction_{-1.0};
  std::thread reader_;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_PREFETCH_SOURCE_H
