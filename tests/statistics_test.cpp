// The output step's statistics against literal values: non-running columns,
// running sequences with and without reset, frames continuing across steps,
// single precision, the reset input in each of its data types, and an input
// that holds no element.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "stats_block.h"

namespace {

using plenvask::kit::BlockHost;
using plenvask::kit::Dims;
using stats_test::BlockConfig;
using stats_test::hexText;
using stats_test::Layout;
using stats_test::sameValue;
using stats_test::StatsBlock;

// Used both as an expected output and as a reset value. It equals nothing, itself included, so
// outputs are compared through sameValue rather than with ==.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The field order matters because the tables fill it by position: input, expected, reset, counter.
// The defaults let non-running cases stop after the first two.
struct Step {
  // Elements go column by column: for a 3 x 2 input, 1 to 6 means the columns 1, 2, 3 and 4, 5, 6,
  // each of variance 1.
  std::vector<double> input;     // complex: interleaved (re, im)
  std::vector<double> expected;  // NaN: any NaN
  double reset = 0.0;            // the reset input's value, when the block has one
  // Counts samples per channel since the restart, not elements: a 2 x 2 frame holds four elements
  // but adds 2.
  uint32_t counterAfter = 0;     // running mode only
};

// The name also becomes the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct NumericCase {
  const char* name;
  BlockConfig config;
  std::vector<Step> steps;
};

// This helper and those below take the configuration by value and return the changed copy, so they
// can be nested freely without altering a shared one.
BlockConfig withFcn(BlockConfig c, int32_t fcn) {
  c.fcn = fcn;
  return c;
}
BlockConfig nonRunning(Layout layout, int32_t rows, int32_t cols, int32_t fcn = FCN_VARIANCE) {
  return withFcn(stats_test::shapeConfig(layout, rows, cols, false), fcn);
}
BlockConfig running(Layout layout, int32_t rows, int32_t cols, int32_t fcn = FCN_VARIANCE) {
  return withFcn(stats_test::shapeConfig(layout, rows, cols, true), fcn);
}
BlockConfig complexOf(BlockConfig c) {
  c.complex = true;
  return c;
}
BlockConfig singleOf(BlockConfig c) {
  c.dataType = DTYPE_SINGLE;
  return c;
}
BlockConfig withReset(BlockConfig c) {
  c.resetPort = true;
  return c;
}

constexpr int32_t STD = FCN_STD_DEV;
// Has no exact binary form, so its squares and sums round. Three equal values should have variance
// 0, yet the expected result is just below it, -0x1p-59, and the standard deviation is then the
// root of a negative number, NaN.
const double P1 = 0.1;
// Its square is near 1e16, and three of them add up to about 3e16, where neighbouring doubles lie
// 4 apart. One such gap divided by n - 1 = 2 matches the expected variance of 2.0 for three equal
// inputs.
const double BIG = 1e8 + 0.1;
const double B = 1.1;  // 0x1.19999ap+0 in single precision

// Variances divide by n - 1: for 1, 2, 3, 4 the squares add up to 30, less 10 * 10 / 4 = 25,
// leaves 5, and 5 / 3 is 1.666... A complex sample counts its squared distance from the mean: 1+2i
// and 3+4i each lie 1+i or its negative away, so 2 + 2 over 1 gives 4. Where rounding decides the
// result, the literal pins the last bit, so a reordering of the arithmetic can break a case.
const NumericCase NUMERIC_CASES[] = {
    // Non-running: one value per column.
    {"Column1234Variance",
     nonRunning(Layout::Vector1D, 4, 1),
     {{{1, 2, 3, 4}, {1.6666666666666667}}}},
    {"Column1234StdDev",
     nonRunning(Layout::Vector1D, 4, 1, STD),
     {{{1, 2, 3, 4}, {1.2909944487358056}}}},
    {"FrameColumnsEach", nonRunning(Layout::Frame, 3, 2), {{{1, 2, 3, 4, 5, 6}, {1.0, 1.0}}}},
    {"FullMatrixColumnsEach", nonRunning(Layout::Matrix, 3, 2), {{{1, 2, 3, 2, 4, 6}, {1.0, 4.0}}}},
    {"ColumnVectorIsOneColumn",
     nonRunning(Layout::Matrix, 8, 1),
     {{{2, 4, 4, 4, 5, 5, 7, 9}, {4.571428571428571}}}},
    {"RowVectorIsOneColumn",
     nonRunning(Layout::Matrix, 1, 8, STD),
     {{{2, 4, 4, 4, 5, 5, 7, 9}, {2.138089935299395}}}},
    {"OneDimensionalFrameIsOneColumn",
     nonRunning(Layout::Frame1D, 4, 1),
     {{{1, 2, 3, 4}, {1.6666666666666667}}}},
    {"ComplexPairVariance", complexOf(nonRunning(Layout::Vector1D, 2, 1)), {{{1, 2, 3, 4}, {4.0}}}},
    {"ComplexPairStdDev", complexOf(nonRunning(Layout::Frame, 2, 1, STD)), {{{1, 2, 3, 4}, {2.0}}}},
    {"PointOneThriceIsSlightlyNegative",
     nonRunning(Layout::Vector1D, 3, 1),
     {{{P1, P1, P1}, {-0x1p-59}}}},
    {"PointOneThriceStdDevIsNaN", nonRunning(Layout::Vector1D, 3, 1, STD), {{{P1, P1, P1}, {NaN}}}},
    {"LargeOffsetLosesSpread", nonRunning(Layout::Vector1D, 3, 1), {{{BIG, BIG, BIG}, {2.0}}}},
    {"ScalarIsZero", nonRunning(Layout::Vector1D, 1, 1, STD), {{{7.5}, {0.0}}}},
    {"ComplexOneByOneFrameIsZero", complexOf(nonRunning(Layout::Frame, 1, 1)), {{{3, 4}, {0.0}}}},
    {"SingleSampleFrameIsZeros", nonRunning(Layout::Frame, 1, 3), {{{1, 5, 9}, {0.0, 0.0, 0.0}}}},
    {"SingleColumn1234",
     singleOf(nonRunning(Layout::Vector1D, 4, 1)),
     {{{1, 2, 3, 4}, {0x1.aaaaaap+0}}}},
    {"SingleColumn1234StdDev",
     singleOf(nonRunning(Layout::Vector1D, 4, 1, STD)),
     {{{1, 2, 3, 4}, {0x1.4a7e9cp+0}}}},
    {"SingleSumsRoundInSingle",
     singleOf(nonRunning(Layout::Vector1D, 8, 1)),
     {{{2, 4, 4, 4, 5, 5, 7, 9}, {0x1.24924ap+2}}}},
    {"SingleSlightlyNegative",
     singleOf(nonRunning(Layout::Vector1D, 3, 1)),
     {{{B, B, B}, {-0x1p-23}}}},
    {"SingleSlightlyNegativeStdDevIsNaN",
     singleOf(nonRunning(Layout::Vector1D, 3, 1, STD)),
     {{{B, B, B}, {NaN}}}},

    // Running: one value per sample, over everything since the restart.
    {"RunningScalarVariance",
     running(Layout::Vector1D, 1, 1),
     {{{1}, {0.0}, 0, 1},
      {{2}, {0.5}, 0, 2},
      {{3}, {1.0}, 0, 3},
      {{4}, {1.6666666666666667}, 0, 4}}},
    {"RunningScalarStdDev",
     running(Layout::Vector1D, 1, 1, STD),
     {{{1}, {0.0}, 0, 1},
      {{2}, {0.7071067811865476}, 0, 2},
      {{3}, {1.0}, 0, 3},
      {{4}, {1.2909944487358056}, 0, 4}}},
    {"RunningResetRestartsWithThisStep",
     withReset(running(Layout::Vector1D, 1, 1)),
     {{{1}, {0.0}, 0, 1}, {{2}, {0.5}, 0, 2}, {{3}, {0.0}, 1, 1}, {{4}, {0.5}, 0, 2}}},
    {"RunningEveryElementIsAChannel",
     running(Layout::Matrix, 2, 1),
     {{{1, 10}, {0.0, 0.0}, 0, 1}, {{2, 20}, {0.5, 50.0}, 0, 2}, {{3, 30}, {1.0, 100.0}, 0, 3}}},
    {"RunningFramesContinueAcrossSteps",
     running(Layout::Frame, 2, 1),
     {{{1, 2}, {0.0, 0.5}, 0, 2}, {{3, 4}, {1.0, 1.6666666666666667}, 0, 4}}},
    {"RunningFrameColumnsAreChannels",
     running(Layout::Frame, 2, 2),
     {{{1, 2, 10, 20}, {0.0, 0.5, 0.0, 50.0}, 0, 2},
      {{3, 4, 30, 40}, {1.0, 1.6666666666666667, 100.0, 0x1.4d55555555555p+7}, 0, 4}}},
    {"RunningFrameReset",
     withReset(running(Layout::Frame, 2, 1)),
     {{{1, 2}, {0.0, 0.5}, 0, 2}, {{3, 4}, {0.0, 0.5}, 1, 2}}},
    {"RunningComplexSample",
     complexOf(running(Layout::Vector1D, 1, 1)),
     {{{1, 2}, {0.0}, 0, 1}, {{3, 4}, {4.0}, 0, 2}}},
    {"RunningComplexSampleStdDev",
     complexOf(running(Layout::Vector1D, 1, 1, STD)),
     {{{1, 2}, {0.0}, 0, 1}, {{3, 4}, {2.0}, 0, 2}}},
    {"RunningComplexFrame",
     complexOf(running(Layout::Frame, 2, 1)),
     {{{1, 2, 3, 4}, {0.0, 4.0}, 0, 2}}},
    {"RunningOneRowFrame",
     running(Layout::Frame, 1, 2),
     {{{1, 10}, {0.0, 0.0}, 0, 1}, {{2, 20}, {0.5, 50.0}, 0, 2}}},
    {"RunningSingleScalar",
     singleOf(running(Layout::Vector1D, 1, 1)),
     {{{1}, {0.0}, 0, 1}, {{2}, {0.5}, 0, 2}, {{3}, {1.0}, 0, 3}, {{4}, {0x1.aaaaaap+0}, 0, 4}}},
};

class NumericCases : public testing::TestWithParam<NumericCase> {};

// Plays one case step by step and checks messages, outputs and, in running mode, the counter.
TEST_P(NumericCases, GiveTheLiteralValues) {
  const NumericCase& c = GetParam();
  // One block serves all steps of the case, since the running cases rely on sums and counter
  // carried over from the step before.
  StatsBlock block(c.config);
  for (size_t s = 0; s < c.steps.size(); ++s) {
    const Step& step = c.steps[s];
    const std::string label =
        std::string(c.name) + " (" + describe(c.config) + "), step " + std::to_string(s + 1);
    block.setInput(step.input);
    // Written as a double, since no case in this table sets a reset type; the other types are
    // covered by ResetInput.
    if (block.hasResetPort()) block.setResetElement<double>(step.reset);
    const auto outcome = block.step();
    // Holds for the NaN cases too: a negative variance under the root must yield NaN without an
    // error or a warning.
    EXPECT_FALSE(outcome.hasErrorMessage) << label << ": " << outcome.errorMessage;
    EXPECT_TRUE(outcome.warnings.empty()) << label;
    const std::vector<double> y = block.output();
    // Asserted rather than expected, because the loop below indexes step.expected by the output's
    // size. A failure ends the whole case, later steps included.
    ASSERT_EQ(y.size(), step.expected.size()) << label;
    for (size_t i = 0; i < y.size(); ++i)
      EXPECT_TRUE(sameValue(y[i], step.expected[i]))
          << label << ", output " << i << ": got " << hexText(y[i]) << ", expected "
          << hexText(step.expected[i]);
    // Non-running cases leave counterAfter at its default, so their counter is not compared.
    if (c.config.running) {
      EXPECT_EQ(block.counter(), step.counterAfter) << label;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Statistics, NumericCases, testing::ValuesIn(NUMERIC_CASES),
                         [](const testing::TestParamInfo<NumericCase>& p) { return p.param.name; });

// The reset input in its own data type: non-zero restarts the statistics.
struct ResetCase {
  const char* name;
  int32_t resetType;
  // A double represents each value in the table exactly, up to 2147483648, so one field serves all
  // types.
  double value;  // converted to the type
  bool resets;
};

// The values are chosen to expose a test of the wrong bytes or the wrong kind. 0x100 has a zero
// low byte and 0x10000 a zero low half, so a read that is too narrow would miss the reset.
// Negative zero has a non-zero bit pattern yet must not reset, which rules out comparing raw bits.
// The smallest subnormal would become zero if converted to single precision. NaN compares unequal
// to zero and so resets.
const ResetCase RESET_CASES[] = {
    {"DoubleZero", DTYPE_DOUBLE, 0.0, false},
    {"DoubleNegativeZero", DTYPE_DOUBLE, -0.0, false},
    {"DoubleOne", DTYPE_DOUBLE, 1.0, true},
    {"DoubleSmallestSubnormal", DTYPE_DOUBLE, 0x1p-1074, true},
    {"DoubleNaN", DTYPE_DOUBLE, NaN, true},
    {"SingleNegativeZero", DTYPE_SINGLE, -0.0, false},
    {"SingleHalf", DTYPE_SINGLE, 0.5, true},
    {"SingleNaN", DTYPE_SINGLE, NaN, true},
    {"Int8Zero", DTYPE_INT8, 0, false},
    {"Int8MinusOne", DTYPE_INT8, -1, true},
    {"Uint8Max", DTYPE_UINT8, 255, true},
    {"Int16Min", DTYPE_INT16, -32768, true},
    {"Uint16HighByteOnly", DTYPE_UINT16, 0x100, true},
    {"Uint16Zero", DTYPE_UINT16, 0, false},
    {"Int32HighHalfOnly", DTYPE_INT32, 0x10000, true},
    {"Uint32TopBitOnly", DTYPE_UINT32, 2147483648.0, true},
    {"Uint32Zero", DTYPE_UINT32, 0, false},
    {"BooleanTrue", DTYPE_BOOLEAN, 1, true},
    {"BooleanFalse", DTYPE_BOOLEAN, 0, false},
};

class ResetInput : public testing::TestWithParam<ResetCase> {};

// Feeds two samples, then a third together with the reset value, and tells from output and counter
// whether the third started afresh.
TEST_P(ResetInput, IsTestedInItsOwnDataType) {
  const ResetCase& c = GetParam();
  BlockConfig config = withReset(running(Layout::Vector1D, 1, 1));
  config.resetType = c.resetType;
  StatsBlock block(config);
  // The reset port is not written before these steps and has to read as zero here; a restart at
  // the second step would leave the counter at 2 instead of 3 in the cases that do not reset.
  for (double x : {1.0, 3.0}) {
    block.setInput({x});
    block.step();
  }
  // Bytes after the element are made non-zero, so a read wider than the
  // port's type would see them (the kit's port buffers hold 64 bytes or more).
  std::memset(block.host().inputSignal<unsigned char>(1), 0xFF, sizeof(double));
  // Has to follow the memset, which would otherwise overwrite the element; only the bytes beyond
  // the port's type keep 0xFF.
  block.setResetValue(c.value);
  block.setInput({5.0});
  block.step();
  // A reset makes 5 the first sample again; otherwise 1, 3, 5 have variance 4.
  EXPECT_EQ(block.output()[0], c.resets ? 0.0 : 4.0) << c.name;
  // Checked besides the output, as it shows directly how many samples the statistics hold.
  EXPECT_EQ(block.counter(), c.resets ? 1u : 3u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Statistics, ResetInput, testing::ValuesIn(RESET_CASES),
                         [](const testing::TestParamInfo<ResetCase>& p) { return p.param.name; });

// A plain test, registered under ResetInput, while the parameterised ones run under
// Statistics/ResetInput; a filter on one name does not select the other.
TEST(ResetInput, IsIgnoredWithoutTheResetParameter) {
  StatsBlock block(running(Layout::Vector1D, 1, 1));
  for (double x : {1.0, 3.0, 5.0}) {
    block.setInput({x});
    block.step();
  }
  // The squares 1, 9 and 25 add up to 35, less 9 * 9 / 3 = 27, leaves 8, and 8 / 2 is exactly 4,
  // so a plain comparison is enough.
  EXPECT_EQ(block.output()[0], 4.0);
  EXPECT_EQ(block.counter(), 3u);
}

// A reset parameter without a second input port in the record reads nothing.
TEST(ResetInput, IsNotReadWhenTheRecordHasNoSecondPort) {
  StatsBlock block(withReset(running(Layout::Vector1D, 1, 1)));
  // Would restart the statistics at each step if it were read, leaving variance 0 and counter 1 at
  // the end. It is written while the record still counts two ports.
  block.setResetValue(1.0);
  // Lowers only the count in the record; the block's reset parameter stays on, so the port count
  // alone must keep the value from being read.
  block.host().record()->sizes.numInputPorts = 1;
  for (double x : {1.0, 3.0, 5.0}) {
    block.setInput({x});
    block.step();
  }
  EXPECT_EQ(block.output()[0], 4.0);
  // All three samples were counted, so no step restarted.
  EXPECT_EQ(block.counter(), 3u);
}

}  // namespace
