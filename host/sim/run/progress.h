// The progress line of a long run: one status line on standard error,
// rewritten in place, cleared at the end.
#ifndef PLENVASK_SIM_RUN_PROGRESS_H
#define PLENVASK_SIM_RUN_PROGRESS_H

#include <chrono>
#include <optional>
#include <ostream>

#include "sim/input/data_source.h"

namespace plenvask::sim {

class ProgressLine {
 public:
  // shown: whether the line may appear at all (a terminal, or --progress);
  // steps: the run's step limit, if any.
  ProgressLine(std::ostream& out, bool shown, DataSource& source, std::optional<long> steps);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { clear(); }

  // Called after each step; looks at the clock every few steps only.
  void tick(long step) {
    if (shown_ && step % CHECK_EVERY == 0) update(step);
  }
  // Removes the line, before a warning and at the end.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr long CHECK_EVERY = 64;
  void update(long step);

  std::ostream& out_;
  bool shown_;
  DataSource& source_;
  std::optional<uint64_t> total_;
  Clock::time_point start_, lastShown_;
  bool visible_ = false;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_RUN_PROGRESS_H
