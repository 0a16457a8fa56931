// The compiler's best, built for this machine with auto-vectorisation on,
// gives the block's bits on every benchmark case: outputs and running sums
// over a restart and two more steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_cases.h"
#include "case_list.h"
#include "plain_peers.h"

namespace bench {
namespace {

constexpr int STEPS = 3;

// Runs one step in precision T. The values are narrowed to T on the way in, and the results
// widened back to double, which is exact, so a float case can still be compared bit for bit. The
// state is passed by value but holds pointers, so the caller's counter and sums are updated. The
// caller must size output first, since y takes its length from it.
template <class T>
void bestStep(const Case& c, const std::vector<double>& values, stats_reference::RunningState state,
              std::vector<double>& output) {
  const std::vector<T> u(values.begin(), values.end());
  std::vector<T> y(output.size());
  switch (c.mode) {
    case Mode::NonRunning:
      compiler_best::nonRunning(u.data(), c.rows, c.cols, c.complex, c.fcn, y.data());
      break;
    case Mode::RunningSample:
      compiler_best::runningSample(u.data(), c.rows, c.cols, c.complex, c.fcn, state, y.data());
      break;
    case Mode::RunningFrame:
      compiler_best::runningFrame(u.data(), c.rows, c.cols, c.complex, c.fcn, state, y.data());
      break;
  }
  output.assign(y.begin(), y.end());
}

// The index of the first element whose bits differ, or -1.
long firstDifference(const std::vector<double>& a, const double* b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (!stats_test::sameValue(a[i], b[i])) return static_cast<long>(i);
  return -1;
}

class BestBits : public testing::TestWithParam<Case> {};

TEST_P(BestBits, MatchTheBlock) {
  const Case c = GetParam();
  auto block = makeBlock(c);
  // Declared outside the loop because the counter and sums carry over from one step to the next.
  uint32_t counter = 0;
  std::vector<double> sums(c.running() ? block->sumCount() : 0);
  std::vector<double> output;
  for (int step = 0; step < STEPS; ++step) {
    std::vector<double> values = caseInput(c);
    // Gives each step different data: a value of 0.5 becomes 0.5, 0 and -0.5 over the three steps.
    for (double& v : values) v = v * (step + 1) - step;
    block->setInput(values);
    block->step();
    const std::vector<double> expected = block->output();
    output.resize(expected.size());
    const stats_reference::RunningState state{&counter, sums.data()};
    if (c.single)
      bestStep<float>(c, values, state, output);
    else
      bestStep<double>(c, values, state, output);
    EXPECT_EQ(firstDifference(output, expected.data()), -1) << "output, step " << step;
    // A non-running case keeps no counter or sums, so only its output is compared.
    if (!c.running()) continue;
    EXPECT_EQ(counter, block->counter()) << "step " << step;
    EXPECT_EQ(firstDifference(sums, block->sums()), -1) << "sums, step " << step;
  }
}

std::string caseLabel(const testing::TestParamInfo<Case>& info) {
  // GoogleTest allows only letters, digits and underscores in a parameter name, so NonRunning/real
  // becomes NonRunning_real.
  std::string label = caseName(info.param);
  for (char& ch : label)
    if (ch == '/') ch = '_';
  return label;
}

INSTANTIATE_TEST_SUITE_P(BenchCases, BestBits, testing::ValuesIn(benchCases()), caseLabel);

}  // namespace
}  // namespace bench
