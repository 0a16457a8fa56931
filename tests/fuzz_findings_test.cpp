// Faults the fuzz targets found, kept as plain regression tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "entry/plenvask.h"
#include "kit/block_host.h"
#include "plenvask/host_constants.h"

namespace {

using plenvask::kit::BlockHost;
using plenvask::kit::Dims;

constexpr double SENTINEL = 5.0;
constexpr size_t SPARE = 4;  // elements beyond the port's width that must stay untouched

// An input whose third dimension is 0 holds no element, although its first
// two dimensions count rows and columns: a step once wrote output beyond the
// port's width for it. Inputs of more than two dimensions are now refused
// when they are proposed, before anything is sized from them.
struct EmptyInputCase {
  const char* name;
  bool running;
  bool frame;
  Dims dims;
};

class EmptyThirdDimension : public testing::TestWithParam<EmptyInputCase> {};

TEST_P(EmptyThirdDimension, IsRefusedWhenProposedAndSizesNothing) {
  const EmptyInputCase& c = GetParam();
  BlockHost host(kobFunction);
  host.setParamValues({0.0, c.running ? 1.0 : 0.0, 0.0});
  ASSERT_FALSE(host.initialise().raised);
  const int32_t frame = c.frame ? FRAMES_YES : FRAMES_NO;
  for (const auto& [flag, value] :
       {std::pair<int32_t, int32_t>{128, frame}, std::pair<int32_t, int32_t>{120, CPLX_NO},
        std::pair<int32_t, int32_t>{113, DTYPE_DOUBLE}})
    ASSERT_FALSE(host.callWithValue(flag, 0, value).hasErrorMessage) << "flag " << flag;
  EXPECT_EQ(host.callWithDims(126, 0, c.dims).errorMessage,
            "Input and output ports must have one or two dimensions.");
  EXPECT_EQ(host.input(0).width, DYN_SIZED);
  EXPECT_EQ(host.output(0).width, DYN_SIZED);
}

INSTANTIATE_TEST_SUITE_P(
    OutputStep, EmptyThirdDimension,
    testing::Values(EmptyInputCase{"nonRunning", false, false, {0, 3, {2, 2, 0}}},
                    EmptyInputCase{"runningSampleBased", true, false, {0, 3, {2, 2, 0}}},
                    EmptyInputCase{"runningFrameBased", true, true, {0, 3, {2, 3, 0}}}),
    [](const testing::TestParamInfo<EmptyInputCase>& test) { return test.param.name; });

// A sparse record argument of two rows may store fewer than two elements;
// it is never read as a host call's address and version stamp, even when
// its stored elements would read as such.
TEST(InitialisationCall, SparseRecordArgumentMakesADirectCall) {
  BlockHost host(kobFunction);
  plenvask::kit::Array recordArg(qyCreateSparseDouble(2, 1, 2, QY_REAL));
  auto* stored = static_cast<double*>(qyGetRealData(recordArg.get()));
  stored[0] = static_cast<double>(reinterpret_cast<uintptr_t>(host.record()));
  stored[1] = static_cast<double>(BLOCK_RECORD_VERSION);
  plenvask::kit::Array flag = plenvask::kit::makeScalar(0.0);

  const plenvask::kit::InitOutcome outcome = plenvask::kit::invokeEntry(
      kobFunction, 1, 4, {nullptr, recordArg.get(), nullptr, flag.get()});

  ASSERT_FALSE(outcome.raised) << outcome.raisedText;
  ASSERT_EQ(outcome.sizes.size(), 38u);
  EXPECT_EQ(outcome.sizes[7], 3.0);
  EXPECT_EQ(outcome.sizes[19], 5200229.0);
  EXPECT_EQ(outcome.sizes[23], 8192.0);
  EXPECT_EQ(host.record()->sizes.version, 0) << "the host's record was taken for the call's";
  EXPECT_EQ(host.record()->mdlComputeOutputs, nullptr);
}

}  // namespace
