// The unsigned 32-bit sample counter at its limit, and counts above 2^31 - 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "stats_block.h"

namespace {

using stats_test::BlockConfig;
using stats_test::hexText;
using stats_test::Layout;
using stats_test::sameValue;
using stats_test::StatsBlock;

// Places a running block just before a chosen count by writing its sums and counter directly, then
// makes one step and compares the output, warnings, counter and sums. This avoids feeding billions
// of samples. The table covers the limit itself, where the statistics start again from the current
// sample, and counts too large for a signed 32-bit integer. A separate test makes a further step
// after the restart.
constexpr const char* OVERFLOW_WARNING =
    "Running mode overflowed its internal counter while operating.  This counter was reset.";
constexpr uint32_t LIMIT = 4294967295u;
// These sums give a variance of exactly 1 at count 2^31 after a zero sample: (2^32 - 1 - 2^62 /
// 2^31) / (2^31 - 1) = 1. A count read as signed would be negative and spoil it.
constexpr double TWO_POW_31 = 0x1p31;
constexpr double TWO_POW_32_LESS_1 = 4294967295.0;

BlockConfig runningConfig(Layout layout, int32_t rows, int32_t cols, bool complex = false) {
  return stats_test::shapeConfig(layout, rows, cols, true, complex);
}

struct LimitCase {
  const char* name;
  BlockConfig config;
  // A real channel takes two entries, the sum and the sum of squares. A complex one takes three:
  // real sum, imaginary sum and sum of squared magnitudes, so 3 + 4i alone gives {3, 4, 25}.
  std::vector<double> storedSums;  // StdVarData before the step
  uint32_t counterOnEntry;
  std::vector<double> input;
  std::vector<double> expected;
  size_t warnings;
  uint32_t counterAfter;
  std::vector<double> sumsAfter;
};

// In the 3 x 2 frame the counter enters at LIMIT - 1. Row 0 brings it to LIMIT, so column 0 with
// sum 1 gives 1 / LIMIT, about 2^-32. Row 1 passes the limit and restarts at count 1 with variance
// 0. Row 2 makes the count 2, and the values 2 and 4 give variance 2 and sums {6, 20}. Each column
// restarts at that same row and warns for itself.
const LimitCase LIMIT_CASES[] = {
    {"SampleBasedWarnsOnceAndRestartsFromTheCurrentSample",
     runningConfig(Layout::Matrix, 2, 1),
     {1, 1, 10, 100},
     LIMIT,
     {2, 20},
     {0.0, 0.0},
     1,
     1,
     {2, 4, 20, 400}},
    {"ComplexSampleBasedRestartsFromTheCurrentSample",
     runningConfig(Layout::Vector1D, 1, 1, true),
     {1, 2, 5},
     LIMIT,
     {3, 4},
     {0.0},
     1,
     1,
     {3, 4, 25}},
    {"FrameWarnsOncePerColumnAtTheSameRow",
     runningConfig(Layout::Frame, 3, 2),
     {0, 0, 0, 0},
     LIMIT - 1,
     {1, 2, 4, 5, 5, 7},
     {0x1.00000001p-32, 0.0, 2.0, 0x1.9000000190000p-28, 0.0, 2.0},
     2,
     2,
     {6, 20, 12, 74}},
    {"ComplexFrameAtTheLimitOnEntry",
     runningConfig(Layout::Frame, 2, 3, true),
     {1, 1, 1, 1, 1, 1, 1, 1, 1},
     LIMIT,
     {1, 1, 2, 2, 0, 0, 1, 0, 3, 0, 3, 4},
     {0.0, 1.0, 0.0, 0.5, 0.0, 8.0},
     3,
     2,
     {3, 3, 10, 1, 0, 1, 6, 4, 34}},
    {"SampleCountAboveInt32MaxStaysPositive",
     runningConfig(Layout::Vector1D, 1, 1),
     {TWO_POW_31, TWO_POW_32_LESS_1},
     2147483647u,
     {0},
     {1.0},
     0,
     2147483648u,
     {TWO_POW_31, TWO_POW_32_LESS_1}},
    {"FrameCountAboveInt32MaxStaysPositive",
     runningConfig(Layout::Frame, 2, 1),
     {TWO_POW_31, TWO_POW_32_LESS_1},
     2147483647u,
     {0, 0},
     {1.0, 1.0},
     0,
     2147483649u,
     {TWO_POW_31, TWO_POW_32_LESS_1}},
};

// The case's name, for the test list.
void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.name;
}

class CounterLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(CounterLimit, RestartsTheStatisticsAndWarns) {
  const LimitCase& c = GetParam();
  StatsBlock block(c.config);
  // Stops the test before the loop below could write past the block's sums.
  ASSERT_EQ(block.sumCount(), c.storedSums.size()) << c.name;
  for (size_t i = 0; i < c.storedSums.size(); ++i) block.sums()[i] = c.storedSums[i];
  block.counter() = c.counterOnEntry;
  block.setInput(c.input);

  const auto outcome = block.step();

  EXPECT_FALSE(outcome.hasErrorMessage) << c.name << ": " << outcome.errorMessage;
  ASSERT_EQ(outcome.warnings.size(), c.warnings) << c.name;
  for (const std::string& warning : outcome.warnings) EXPECT_EQ(warning, OVERFLOW_WARNING);
  const std::vector<double> y = block.output();
  for (size_t i = 0; i < y.size(); ++i)
    EXPECT_TRUE(sameValue(y[i], c.expected[i]))
        << c.name << ", output " << i << ": got " << hexText(y[i]) << ", expected "
        << hexText(c.expected[i]);
  EXPECT_EQ(block.counter(), c.counterAfter) << c.name;
  for (size_t i = 0; i < c.sumsAfter.size(); ++i)
    EXPECT_EQ(block.sums()[i], c.sumsAfter[i]) << c.name << ", StdVarData[" << i << "]";
}

INSTANTIATE_TEST_SUITE_P(Counter, CounterLimit, testing::ValuesIn(LIMIT_CASES),
                         [](const testing::TestParamInfo<LimitCase>& p) { return p.param.name; });

TEST(CounterLimit, NextSampleBasedStepCountsTwoSamples) {
  StatsBlock block(runningConfig(Layout::Matrix, 2, 1));
  block.setInput({1, 10});
  block.step();
  block.counter() = LIMIT;
  block.setInput({2, 20});
  EXPECT_EQ(block.step().warnings.size(), 1u);

  block.setInput({4, 30});
  const auto outcome = block.step();

  EXPECT_TRUE(outcome.warnings.empty());
  // The restart kept 2 and 20 as first samples, so the new inputs give the variance of {2, 4},
  // which is 2, and of {20, 30}, which is 50. The earlier samples 1 and 10 no longer count.
  EXPECT_EQ(block.output(), (std::vector<double>{2.0, 50.0}));
  EXPECT_EQ(block.counter(), 2u);
}

}  // namespace
