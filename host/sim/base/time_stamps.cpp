// Time stamps from the reader to the writer, in step order.
#include "sim/base/time_stamps.h"

namespace plenvask::sim {

// Queues stamps between two threads under one mutex, with first_ moving on as the front is
// dropped.
void TimeStamps::push(std::string_view stamp) {
  const std::lock_guard<std::mutex> lock(mutex_);
  stamps_.emplace_back(stamp);
}

// The caller holds mutex_. With stamps for steps 1 to 3, drop(10) stops at first_ 4, so later
// stamps keep their steps.
void TimeStamps::drop(long step) {
  while (first_ < step && !stamps_.empty()) {
    stamps_.pop_front();
    ++first_;
  }
}

std::string TimeStamps::take(long step) {
  const std::lock_guard<std::mutex> lock(mutex_);
  drop(step);
  if (first_ != step || stamps_.empty()) return "";
  // Left in the queue, so asking again for the same step gives the same stamp.
  return stamps_.front();
}

void TimeStamps::dropBefore(long step) {
  const std::lock_guard<std::mutex> lock(mutex_);
  drop(step);
}

void TimeStamps::startAt(long step) {
  const std::lock_guard<std::mutex> lock(mutex_);
  first_ = step;
}

}  // namespace plenvask::sim
