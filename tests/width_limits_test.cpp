// Widths and element counts that do not fit 32 bits are refused, never
// wrapped: the running work storage of a very wide input, and a FLAG whose
// rows times columns wraps around to one element.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "block_slots.h"
#include "entry/plenvask.h"
#include "kit/block_host.h"
#include "plenvask/frame_data.h"

namespace {

using plenvask::kit::Array;
using plenvask::kit::BlockHost;
using plenvask::kit::Dims;

// Runs the work-width call on input ports whose dimensions, frame flag and complexity are written
// straight into the host record, then compares the declared width or the refusal message. Each row
// of the case table passes through one parameterised test body. A separate test goes through the
// outer entry point with a sparse FLAG of extreme shape.
constexpr const char* WORK_TOO_LARGE =
    "Input is too large for running mode: its work storage would need more than 2147483647 "
    "elements.";

struct WorkLimitCase {
  const char* label;
  Dims dims;
  bool frames, complex;
  int32_t stdVarDataWidth;  // 0: refused
};

void PrintTo(const WorkLimitCase& c, std::ostream* os) {
  *os << c.label;
}

class WorkLimits : public testing::TestWithParam<WorkLimitCase> {};

// The ports are given their attributes directly: no signal is allocated.
TEST_P(WorkLimits, WidthIsDeclaredExactlyOrRefused) {
  const WorkLimitCase& c = GetParam();
  BlockHost host(kobFunction);
  installBlockMethods(host.record());
  host.setParamValues({0, 1, 0});
  mdlSetUpSizes(host.record());
  ASSERT_EQ(host.errorMessage(), nullptr);
  host.setInputDims(0, c.dims);
  // The frame flag decides what a channel is, a column for frames and an element otherwise, so it
  // must be set before the widths are asked for.
  setInputFrameData(&host.input(0), c.frames ? FRAMES_YES : FRAMES_NO);
  host.input(0).complexSignal = c.complex ? CPLX_YES : CPLX_NO;

  const plenvask::kit::CallOutcome outcome = host.call(FLAG_WORK_WIDTHS);
  if (c.stdVarDataWidth == 0) {
    EXPECT_EQ(outcome.errorMessage, WORK_TOO_LARGE);
    // A refusal has to come before anything is declared, so the record still holds no work
    // vectors.
    EXPECT_EQ(host.record()->workVectors, nullptr) << "nothing declared";
  } else {
    EXPECT_EQ(outcome.errorMessage, "");
    ASSERT_NE(host.record()->workVectors, nullptr);
    EXPECT_EQ(host.record()->workVectors[1].width, c.stdVarDataWidth);
  }
}

std::string caseName(const testing::TestParamInfo<WorkLimitCase>& tested) {
  return tested.param.label;
}

// A channel takes 2 doubles if real and 3 if complex. So 1073741823 real channels need 2147483646,
// and one more needs 2147483648, past the limit. 1431655766 * 3 is 2^32 + 2, which 32-bit
// arithmetic would take for a width of 2.
INSTANTIATE_TEST_SUITE_P(
    WorkStorage, WorkLimits,
    testing::Values(
        WorkLimitCase{"realJustFits", Dims::vector(1073741823), false, false, 2147483646},
        WorkLimitCase{"realOneChannelTooMany", Dims::vector(1073741824), false, false, 0},
        WorkLimitCase{"complexJustFits", Dims::vector(715827882), false, true, 2147483646},
        WorkLimitCase{"complexWouldWrapToTwo", Dims::vector(1431655766), false, true, 0},
        WorkLimitCase{"complexMatrixTooMany", Dims::matrix(2, 357913942), false, true, 0},
        WorkLimitCase{"frameColumnsTooMany", Dims::matrix(1, 1073741824), true, false, 0},
        WorkLimitCase{"frameRowsDoNotCount", Dims::matrix(1073741824, 1), true, true, 3}),
    caseName);

TEST(InitialisationCall, SparseFlagWhoseShapeWrapsToOneElementIsNoInteger) {
  BlockHost host(kobFunction);
  // 3 x 12297829382473034411 has 2^65 + 1 elements: 1 in 64-bit arithmetic.
  const Array flag(qyCreateSparseDouble(3, 12297829382473034411ULL, 1, QY_REAL));
  ASSERT_NE(flag, nullptr);
  const Array recordArg = plenvask::kit::makeDoubleMatrix(
      2, 1, {static_cast<double>(reinterpret_cast<uintptr_t>(host.record())), 5200229.0});
  // FLAG is the fourth argument here, which is the position the expected message names.
  const plenvask::kit::InitOutcome outcome = plenvask::kit::invokeEntry(
      kobFunction, 1, 4, {nullptr, recordArg.get(), nullptr, flag.get()});
  EXPECT_TRUE(outcome.raised);
  EXPECT_EQ(outcome.raisedText,
            "The 4th right hand argument, FLAG, passed to KOB level2 S-function \"melquarvent\" "
            "must be an integer");
}

}  // namespace
