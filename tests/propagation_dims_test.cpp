// Ports of more than two dimensions are refused in propagation: the
// statistics take rows and columns, and a further dimension would leave
// channels without output. One and two dimensions pass as before.
#include <gtest/gtest.h>

#include <string>

#include "block_slots.h"
#include "entry/plenvask.h"
#include "kit/block_host.h"
#include "plenvask/frame_data.h"

namespace {

using plenvask::kit::BlockHost;
using plenvask::kit::Dims;

constexpr const char* TOO_MANY_DIMS = "Input and output ports must have one or two dimensions.";

struct DimsCase {
  const char* label;
  bool running, frames, outputFirst;
  Dims dims;
  bool refused;
};

void PrintTo(const DimsCase& c, std::ostream* os) {
  *os << c.label;
}

class PortDimensions : public testing::TestWithParam<DimsCase> {};

TEST_P(PortDimensions, AreRefusedBeyondTwo) {
  const DimsCase& c = GetParam();
  BlockHost host(kobFunction);
  installBlockMethods(host.record());
  host.setParamValues({0, c.running ? 1.0 : 0.0, 0});
  mdlSetUpSizes(host.record());
  ASSERT_EQ(host.errorMessage(), nullptr);
  ASSERT_FALSE(host.callWithValue(FLAG_INPUT_FRAME_DATA, 0, c.frames ? FRAMES_YES : FRAMES_NO)
                   .hasErrorMessage);
  const plenvask::kit::CallOutcome outcome = c.outputFirst
                                                 ? host.callWithDims(FLAG_OUTPUT_DIMS, 0, c.dims)
                                                 : host.callWithDims(FLAG_INPUT_DIMS, 0, c.dims);
  if (c.refused) {
    EXPECT_EQ(outcome.errorMessage, TOO_MANY_DIMS);
    EXPECT_EQ(host.input(0).width, DYN_SIZED) << "the input is not sized";
    EXPECT_EQ(host.output(0).width, DYN_SIZED) << "the output is not sized";
  } else {
    EXPECT_EQ(outcome.errorMessage, "");
    EXPECT_EQ(host.input(0).width, c.dims.width);
  }
}

std::string caseName(const testing::TestParamInfo<DimsCase>& tested) {
  return tested.param.label;
}

const Dims THREE_D{24, 3, {2, 3, 4}};

INSTANTIATE_TEST_SUITE_P(
    Propagation, PortDimensions,
    testing::Values(
        DimsCase{"threeDimensionalRunningSampleInput", true, false, false, THREE_D, true},
        DimsCase{"threeDimensionalRunningFrameInput", true, true, false, THREE_D, true},
        DimsCase{"threeDimensionalNonRunningInput", false, false, false, THREE_D, true},
        DimsCase{"fourDimensionalInput", true, false, false, Dims{16, 4, {2, 2, 2, 2}}, true},
        DimsCase{"threeDimensionalOutputThatTheInputWouldFollow", true, false, true, THREE_D, true},
        // A third dimension of 0 holds no element although the first two
        // count rows and columns: a step once wrote output beyond the port.
        DimsCase{"emptyThirdDimensionNonRunning", false, false, false, Dims{0, 3, {2, 2, 0}}, true},
        DimsCase{"emptyThirdDimensionRunningFrame", true, true, false, Dims{0, 3, {2, 3, 0}}, true},
        DimsCase{"matrixInputAccepted", true, false, false, Dims::matrix(4, 6), false}),
    caseName);

}  // namespace
