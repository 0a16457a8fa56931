// The work vectors' declaration (flag 111), the start check (flag 117) and
// the counter's reset (flag 102).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "stats_block.h"

namespace {

using plenvask::kit::Service;
using stats_test::BlockConfig;
using stats_test::Layout;
using stats_test::StatsBlock;

// Drives a block through single flag calls and checks what each leaves in the host record, the
// counter and the sums. The width tests read the two work vector descriptors after flag 111, the
// start tests vary mode and sample time, and the reset tests step the block before and after flag
// 102. The counter and sums live in the work vectors, so tests touch them only for a running
// block. The last test steps a running block that has none.
constexpr const char* DISCRETE_TIME_MESSAGE =
    "Input to running variance and running standard deviation blocks must have a discrete "
    "sample time.";

// The two flags change places on the way: complex comes before running here, but after it in
// shapeConfig, and swapped bools would still compile.
BlockConfig config(Layout layout, int32_t rows, int32_t cols, bool complex, bool running = true) {
  return stats_test::shapeConfig(layout, rows, cols, running, complex);
}

struct WidthCase {
  const char* name;
  BlockConfig config;
  int32_t stdVarDataWidth;
};

// The width is channels times 2 for real input or 3 for complex. A 3 x 2 sample matrix has 6
// channels, giving 12, while a 64 x 4 frame has 4 whatever its row count, giving 8, or 12 when
// complex.
const WidthCase WIDTH_CASES[] = {
    {"SampleMatrixRealHasAChannelPerElement", config(Layout::Matrix, 3, 2, false), 12},
    {"SampleVectorComplex", config(Layout::Vector1D, 5, 1, true), 15},
    {"SampleScalarReal", config(Layout::Vector1D, 1, 1, false), 2},
    {"FrameRealHasAChannelPerColumn", config(Layout::Frame, 64, 4, false), 8},
    {"FrameComplex", config(Layout::Frame, 64, 4, true), 12},
    {"FrameOneColumnReal", config(Layout::Frame, 64, 1, false), 2},
    {"FrameOneColumnComplex", config(Layout::Frame, 64, 1, true), 3},
    {"OneDimensionalFrameIsOneChannel", config(Layout::Frame1D, 7, 1, false), 2},
};

class WorkWidths : public testing::TestWithParam<WidthCase> {};

TEST_P(WorkWidths, DeclareIterationAndTheSumsPerChannel) {
  const WidthCase& c = GetParam();
  StatsBlock block(c.config);
  // Empties the call log so that the count below covers flag 111 alone.
  block.host().clearServiceCalls();

  block.host().call(111);

  const auto calls = block.host().serviceCalls(Service::SetNumWorkVectors);
  // Must be fatal, as calls[0] is read next.
  ASSERT_EQ(calls.size(), 1u) << c.name;
  EXPECT_EQ(calls[0].count, 2) << c.name;
  const WorkVectorRecord& iteration = block.host().record()->workVectors[0];
  EXPECT_EQ(iteration.width, 1) << c.name;
  EXPECT_EQ(iteration.dataType, DTYPE_UINT32) << c.name;
  EXPECT_EQ(iteration.complexSignal, CPLX_NO) << c.name;
  EXPECT_STREQ(iteration.name, "Iteration") << c.name;
  const WorkVectorRecord& sums = block.host().record()->workVectors[1];
  EXPECT_EQ(sums.width, c.stdVarDataWidth) << c.name;
  EXPECT_EQ(sums.dataType, DTYPE_DOUBLE) << c.name;
  // Complex input still gets real storage: its third double per channel takes the place of a
  // complex data type.
  EXPECT_EQ(sums.complexSignal, CPLX_NO) << c.name;
  EXPECT_STREQ(sums.name, "StdVarData") << c.name;
}

INSTANTIATE_TEST_SUITE_P(WorkStorage, WorkWidths, testing::ValuesIn(WIDTH_CASES),
                         [](const testing::TestParamInfo<WidthCase>& p) { return p.param.name; });

// Declaring zero vectors is still a call to the service, so exactly one call with count 0 is
// expected rather than none.
TEST(WorkWidths, NonRunningDeclaresNoWorkVector) {
  StatsBlock block(config(Layout::Frame, 4, 2, false, false));
  block.host().clearServiceCalls();
  block.host().call(111);
  const auto calls = block.host().serviceCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].service, Service::SetNumWorkVectors);
  EXPECT_EQ(calls[0].count, 0);
  EXPECT_EQ(block.host().record()->workVectors, nullptr);
}

// Without the service, or when the host refuses the count, nothing is described.
TEST(WorkWidths, DescribeNothingWhenTheHostCannotTakeTheCount) {
  for (const bool present : {false, true}) {
    const std::string label = present ? "service refusing" : "service absent";
    StatsBlock block(config(Layout::Vector1D, 3, 1, false));
    WorkVectorRecord untouched[2] = {};
    untouched[0].width = -7;
    untouched[1].width = -7;
    // The record points at the test's own descriptors, so a write made despite the missing count
    // would replace the -7 marks.
    block.host().record()->workVectors = untouched;
    block.host().setService(Service::SetNumWorkVectors, present, 0);
    block.host().clearServiceCalls();

    const auto outcome = block.host().call(111);

    EXPECT_FALSE(outcome.hasErrorMessage) << label;
    // An absent service cannot be called; a refusing one is asked once and not retried.
    EXPECT_EQ(block.host().serviceCalls().size(), present ? 1u : 0u) << label;
    EXPECT_EQ(untouched[0].width, -7) << label;
    EXPECT_EQ(untouched[1].width, -7) << label;
    EXPECT_EQ(untouched[1].name, nullptr) << label;
  }
}

struct StartCase {
  const char* name;
  bool running;
  double sampleTime;
  const char* message;  // null: none
};

const StartCase START_CASES[] = {
    {"RunningContinuousIsRefused", true, 0.0, DISCRETE_TIME_MESSAGE},
    {"RunningDiscretePasses", true, 0.5, nullptr},
    {"NonRunningContinuousPasses", false, 0.0, nullptr},
};

class Start : public testing::TestWithParam<StartCase> {};

TEST_P(Start, RequiresADiscreteSampleTimeInRunningMode) {
  const StartCase& c = GetParam();
  StatsBlock block(config(Layout::Vector1D, 2, 1, false, c.running));
  // A non-running block declares no work vectors and so has no counter to seed. The value 5 is
  // nonzero so that a reset during start would show.
  if (c.running) block.counter() = 5;
  block.host().setBlockSampleTime(c.sampleTime);

  const auto outcome = block.host().call(117);

  EXPECT_EQ(outcome.hasErrorMessage, c.message != nullptr) << c.name;
  // The null check is needed because comparing a string with a null pointer is undefined.
  if (c.message != nullptr) {
    EXPECT_EQ(outcome.errorMessage, c.message) << c.name;
  }
  if (c.running) {
    EXPECT_EQ(block.counter(), 5u) << c.name << ": start leaves the state alone";
  }
}

INSTANTIATE_TEST_SUITE_P(WorkStorage, Start, testing::ValuesIn(START_CASES),
                         [](const testing::TestParamInfo<StartCase>& p) { return p.param.name; });

TEST(InitializeConditions, ClearsOnlyTheCounter) {
  StatsBlock block(config(Layout::Frame, 2, 2, true));
  // Eight numbers fill the 2 x 2 complex frame, a real and an imaginary part for each element.
  block.setInput({1, 2, 3, 4, 5, 6, 7, 8});
  block.step();
  // One step over a frame advances the counter by its rows, here 2.
  ASSERT_EQ(block.counter(), 2u);
  // Copied, since sums() refers to the live storage that the call could change.
  std::vector<double> before(block.sums(), block.sums() + block.sumCount());

  const auto outcome = block.host().call(102);

  EXPECT_FALSE(outcome.hasErrorMessage);
  EXPECT_EQ(block.counter(), 0u);
  EXPECT_EQ(std::vector<double>(block.sums(), block.sums() + block.sumCount()), before);
}

// Flag 102 leaves the old sums in place, so the step that finds a zero counter must overwrite
// them. After 1 and 2, adding 3 to the old totals would give 6 and 14 instead of 3 and 9. The
// first sum is 3 before the reset as well, so it is the 9 that proves the new sample was taken.
TEST(InitializeConditions, RestartsTheNextStep) {
  StatsBlock block(config(Layout::Vector1D, 1, 1, false));
  for (double x : {1.0, 2.0}) {
    block.setInput({x});
    block.step();
  }
  block.host().call(102);
  block.setInput({3.0});
  block.step();
  EXPECT_EQ(block.output()[0], 0.0);
  EXPECT_EQ(block.counter(), 1u);
  EXPECT_EQ(block.sums()[0], 3.0);
  EXPECT_EQ(block.sums()[1], 9.0);
}

// A running block whose host could not give it work vectors neither crashes
// nor writes an output.
TEST(RunningWithoutWorkVectors, LeavesTheOutputAlone) {
  StatsBlock block(config(Layout::Vector1D, 2, 1, false), false);
  ASSERT_EQ(block.host().record()->workVectors, nullptr);
  // 42 is a mark: a first step normally writes 0, so any write would be noticed.
  block.host().outputSignal<double>(0)[0] = 42.0;
  block.setInput({1.0, 2.0});

  EXPECT_FALSE(block.host().call(102).hasErrorMessage);
  EXPECT_FALSE(block.step().hasErrorMessage);
  EXPECT_EQ(block.host().outputSignal<double>(0)[0], 42.0);
}

}  // namespace
