// The whole output step (flag 104 through kobFunction) against the plain
// reference statistics, bit for bit: random shapes, modes, complexity,
// precision, statistic, resets and counter positions, from fixed seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "statistics_nan_payloads.h"
#include "stats_block.h"
#include "stats_reference.h"

namespace {

using stats_test::BlockConfig;
using stats_test::hexText;
using stats_test::Layout;
using stats_test::sameValue;
using stats_test::StatsBlock;

// Each number from 0 to 399 is a test of its own with its own generator, so one case can be rerun
// alone and draws the same values.
constexpr int CASE_COUNT = 400;
constexpr int MAX_STEPS = 8;

using Random = std::mt19937;

// Both ends are included: pick(random, 0, 3) gives four different values. Each call advances the
// generator, so adding, dropping or moving a draw changes everything that follows it in every
// case.
int32_t pick(Random& random, int32_t low, int32_t high) {
  return std::uniform_int_distribution<int32_t>(low, high)(random);
}
bool chance(Random& random, double p) {
  return std::bernoulli_distribution(p)(random);
}

BlockConfig randomConfig(Random& random) {
  BlockConfig c;
  // Relies on the four layouts being numbered 0 to 3.
  c.layout = static_cast<Layout>(pick(random, 0, 3));
  switch (c.layout) {
    // The 1-D layouts draw only rows and leave cols at the default of BlockConfig.
    case Layout::Vector1D:
      c.rows = pick(random, 1, 12);
      break;
    case Layout::Matrix:
      c.rows = pick(random, 1, 6);
      c.cols = pick(random, 1, 5);
      break;
    case Layout::Frame:
      c.rows = pick(random, 1, 8);
      c.cols = pick(random, 1, 5);
      break;
    case Layout::Frame1D:
      c.rows = pick(random, 1, 10);
      break;
  }
  c.complex = chance(random, 0.5);
  c.running = chance(random, 0.6);
  c.fcn = pick(random, 0, 1);
  c.dataType = chance(random, 0.5) ? DTYPE_SINGLE : DTYPE_DOUBLE;
  // Only running blocks can get a reset port; for the others the chance is not even drawn.
  c.resetPort = c.running && chance(random, 0.5);
  // Takes any code from one constant to the other, so each code between them must be a type the
  // reset input accepts.
  c.resetType = pick(random, DTYPE_DOUBLE, DTYPE_BOOLEAN);
  return c;
}

// Values of one kind per step: ordinary, small integers and signed zeros,
// a large common offset (cancellation, slightly negative variances), wide
// magnitudes, now and then a non-finite value, or NaNs of distinct payloads.
std::vector<double> randomInput(Random& random, size_t count) {
  const int kind = pick(random, 0, 5);
  if (kind == 5) return stats_test::nanPayloadValues(random, count, 0.2);
  // Drawn once per call, so that all values of kind 2 share it. At 1e8 the squares are near 1e16,
  // where neighbouring doubles lie 2 apart, while the values differ from the offset by at most
  // 1e-6: the true spread is lost in rounding.
  const double offset = chance(random, 0.5) ? 1e8 + 0.1 : 1.1;
  std::uniform_real_distribution<double> uniform(-10.0, 10.0);
  std::vector<double> values(count);
  for (double& value : values) {
    switch (kind) {
      case 0:
        value = uniform(random);
        break;
      case 1:
        value = pick(random, -3, 3);
        // The comparison holds for either sign of zero; about half of the drawn zeros become
        // negative.
        if (value == 0.0 && chance(random, 0.5)) value = -0.0;
        break;
      case 2:
        value = offset + (chance(random, 0.7) ? 0.0 : 1e-7 * uniform(random));
        break;
      case 3:
        // The largest magnitude is about 10 * 2^60, or 1.2e19, whose square of about 1.3e38 still
        // fits a float.
        value = std::ldexp(uniform(random), pick(random, -60, 60));
        break;
      default: {
        const double nonFinite[] = {std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN()};
        value = chance(random, 0.1) ? nonFinite[pick(random, 0, 2)] : uniform(random);
      }
    }
  }
  return values;
}

// A zero or a non-zero value for the reset input, representable in its type;
// floating types also get a NaN (resets) and -0.0 (does not).
double resetValue(bool reset, int32_t type, Random& random) {
  const bool floating = type == DTYPE_DOUBLE || type == DTYPE_SINGLE;
  if (!reset) return floating && chance(random, 0.5) ? -0.0 : 0.0;
  if (floating && chance(random, 0.5)) return std::numeric_limits<double>::quiet_NaN();
  // 127 is the largest value of a signed 8-bit integer, so the range fits the narrowest integer
  // type.
  return static_cast<double>(pick(random, 1, 127));
}

// What the block's step should produce, from the reference.
struct Expected {
  std::vector<double> output;
  int warnings = 0;
};

// Runs one step of the reference in precision T. The counter and the sums are the caller's and are
// updated in place in the running modes, so the same two must be passed at every step of a case.
template <class T>
Expected referenceStep(const BlockConfig& c, const std::vector<double>& values, uint32_t& counter,
                       std::vector<double>& sums) {
  const std::vector<T> input(values.begin(), values.end());
  const int32_t width = stats_test::inputElements(c);
  const int32_t rows = stats_test::samplesPerColumn(c);
  const int32_t cols = stats_test::reducedColumns(c);
  // Filled with -1 so that an element left unwritten does not pass for a variance of zero.
  std::vector<T> output(static_cast<size_t>(stats_test::outputElements(c)), T(-1));
  Expected expected;
  if (!c.running) {
    // With a single sample per column the result is zero whatever the input, even for a NaN. A 1 x
    // 5 frame takes this way, but a 1 x 5 matrix goes on to nonRunning().
    const bool noSpread = width == 1 || (c.layout == Layout::Frame && rows == 1);
    if (noSpread)
      output.assign(output.size(), T(0));
    else
      stats_reference::nonRunning(input.data(), rows, cols, c.complex, c.fcn, output.data());
  } else {
    const stats_reference::RunningState state{&counter, sums.data()};
    expected.warnings = stats_test::isFrameLayout(c.layout)
                            ? stats_reference::runningFrame(input.data(), rows, cols, c.complex,
                                                            c.fcn, state, output.data())
                            : stats_reference::runningSample(input.data(), rows, cols, c.complex,
                                                             c.fcn, state, output.data());
  }
  expected.output.assign(output.begin(), output.end());
  return expected;
}

// Moves the counter to just below its limit or past 2^31 - 1 in the block
// and the reference alike.
void jumpCounter(Random& random, uint32_t& blockCounter, uint32_t& referenceCounter) {
  // With up to three taken off, a counter can start at 2147483645 and pass 2^31 - 1 at the third
  // sample after that, or start so near the upper limit that a few samples reach it.
  const uint32_t bases[] = {4294967295u, 2147483647u};
  const uint32_t value = bases[pick(random, 0, 1)] - static_cast<uint32_t>(pick(random, 0, 3));
  blockCounter = value;
  referenceCounter = value;
}

class Differential : public testing::TestWithParam<int> {};

TEST_P(Differential, BlockStepMatchesTheReferenceBitForBit) {
  Random random(static_cast<Random::result_type>(GetParam()) * 7919u + 17u);
  const BlockConfig c = randomConfig(random);
  StatsBlock block(c);
  const std::string caseLabel = "seed " + std::to_string(GetParam()) + " (" + describe(c) + ")";
  uint32_t referenceCounter = 0;
  // Empty for non-running cases, where referenceStep() does not touch the sums.
  std::vector<double> referenceSums(c.running ? block.sumCount() : 0, 0.0);
  const size_t values = static_cast<size_t>(stats_test::inputElements(c)) * (c.complex ? 2 : 1);

  const int steps = pick(random, 1, MAX_STEPS);
  for (int s = 0; s < steps; ++s) {
    const std::string label = caseLabel + ", step " + std::to_string(s + 1);
    // Left out at the first step, so the sums already come from an earlier one.
    if (c.running && s > 0 && chance(random, 0.15))
      jumpCounter(random, block.counter(), referenceCounter);
    if (c.running && chance(random, 0.05)) {
      // Only the counter is set back on the reference's side; its sums keep their old values until
      // the next referenceStep().
      block.host().call(102);
      referenceCounter = 0;
    }
    // Has to follow the jump: when both are drawn for one step, the reset wins and the reference
    // counts from 0 as the block should.
    if (block.hasResetPort()) {
      const bool reset = chance(random, 0.25);
      block.setResetValue(resetValue(reset, c.resetType, random));
      if (reset) referenceCounter = 0;
    }
    const std::vector<double> input = randomInput(random, values);
    block.setInput(input);

    const auto outcome = block.step();
    const Expected expected =
        c.dataType == DTYPE_SINGLE
            ? referenceStep<float>(c, input, referenceCounter, referenceSums)
            : referenceStep<double>(c, input, referenceCounter, referenceSums);

    EXPECT_FALSE(outcome.hasErrorMessage) << label << ": " << outcome.errorMessage;
    EXPECT_EQ(outcome.warnings.size(), static_cast<size_t>(expected.warnings)) << label;
    const std::vector<double> y = block.output();
    ASSERT_EQ(y.size(), expected.output.size()) << label;
    // Stops the case at the first difference, since in running modes a wrong state would carry
    // over into each later step.
    for (size_t i = 0; i < y.size(); ++i)
      ASSERT_TRUE(sameValue(y[i], expected.output[i]))
          << label << ", output " << i << ": block " << hexText(y[i]) << ", reference "
          << hexText(expected.output[i]);
    if (!c.running) continue;
    ASSERT_EQ(block.counter(), referenceCounter) << label;
    // Compared as well as the output, because a wrong sum may not show in the output until a later
    // step.
    for (size_t i = 0; i < referenceSums.size(); ++i)
      ASSERT_TRUE(sameValue(block.sums()[i], referenceSums[i]))
          << label << ", StdVarData[" << i << "]: block " << hexText(block.sums()[i])
          << ", reference " << hexText(referenceSums[i]);
  }
}

// The suffix carries the seed, so a failing case such as Seed17 can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Statistics, Differential, testing::Range(0, CASE_COUNT),
                         [](const testing::TestParamInfo<int>& p) {
                           return "Seed" + std::to_string(p.param);
                         });

}  // namespace
