// The cases of the benchmark suite and the block set up for one of them.
#ifndef MELQUARVENT_BENCH_BENCH_CASES_H
#define MELQUARVENT_BENCH_BENCH_CASES_H

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "stats_block.h"

namespace bench {

enum class Mode { NonRunning, RunningSample, RunningFrame };

struct Case {
  Mode mode;
  int32_t rows;  // the width of a sample-based running input
  int32_t cols;  // 1 for a sample-based running input
  bool complex;
  bool single;
  int32_t fcn;

  // Input samples per step (a complex sample is one).
  int64_t samples() const { return static_cast<int64_t>(rows) * cols; }
  // Values per step: two per complex sample.
  size_t values() const { return static_cast<size_t>(samples()) * (complex ? 2 : 1); }
  bool running() const { return mode != Mode::NonRunning; }
};

// "NonRunning/real/double/var/64x64" and the like: the key run-bench groups by.
std::string caseName(const Case& c);

stats_test::BlockConfig blockConfig(const Case& c);

// The same pseudo-random values for every implementation of a case.
std::vector<double> caseInput(const Case& c);

// A block record set up for the case, with its input filled in.
std::unique_ptr<stats_test::StatsBlock> makeBlock(const Case& c);

}  // namespace bench

#endif  // MELQUARVENT_BENCH_BENCH_CASES_H
