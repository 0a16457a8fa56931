// The time stamps of a text input's first column (--time-column), handed
// from the reader, which may run ahead on a thread of its own, to the CSV
// writer, which may run behind on another: the k-th stamp read is step k's
// (of a continued run, step k of this run's input).
#ifndef PLENVASK_SIM_BASE_TIME_STAMPS_H
#define PLENVASK_SIM_BASE_TIME_STAMPS_H

#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace plenvask::sim {

class TimeStamps {
 public:
  // The next data line's stamp, in line order.
  void push(std::string_view stamp);
  // Step's stamp (from 1), the stamps before it dropped; empty when the
  // reader has given none for it.
  std::string take(long step);
  // Drops the stamps before step, which no writer will ask for (--last).
  void dropBefore(long step);
  // The first stamp read is step's (a continued run's first step), not
  // step 1's; before any is taken.
  void startAt(long step);

 private:
  void drop(long step);

  std::mutex mutex_;
  std::deque<std::string> stamps_;
  long first_ = 1;  // the step of stamps_.front()
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_TIME_STAMPS_H
