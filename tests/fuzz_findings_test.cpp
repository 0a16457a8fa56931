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
// two dimensions count rows and columns: the step must read none and write
// no output beyond the port's width.
struct EmptyInputCase {
  const char* name;
  bool running;
  bool frame;
  Dims dims;
  int32_t outputWidth;  // what propagation gives the output
};

class EmptyThirdDimension : public testing::TestWithParam<EmptyInputCase> {};

TEST_P(EmptyThirdDimension, ReadsNoSampleAndWritesNothingOutsideTheOutput) {
  const EmptyInputCase& c = GetParam();
  BlockHost host(kobFunction);
  host.setParamValues({0.0, c.running ? 1.0 : 0.0, 0.0});
  ASSERT_FALSE(host.initialise().raised);
  const int32_t frame = c.frame ? FRAMES_YES : FRAMES_NO;
  for (const auto& [flag, value] :
       {std::pair<int32_t, int32_t>{128, frame}, std::pair<int32_t, int32_t>{120, CPLX_NO},
        std::pair<int32_t, int32_t>{113, DTYPE_DOUBLE}})
    ASSERT_FALSE(host.callWithValue(flag, 0, value).hasErrorMessage) << "flag " << flag;
  ASSERT_FALSE(host.callWithDims(126, 0, c.dims).hasErrorMessage);
  ASSERT_FALSE(host.callWithSampleTime(122, 0, 1.0, 0.0).hasErrorMessage);
  ASSERT_EQ(host.output(0).width, c.outputWidth);
  ASSERT_FALSE(host.call(111).hasErrorMessage);
  host.allocateWorkVectors();

  // Room for as many samples as the first two dimensions count, all of
  // them sentinels the step must not take for samples.
  std::vector<double> input(static_cast<size_t>(c.dims.dims[0] * c.dims.dims[1]), SENTINEL);
  std::vector<double> output(static_cast<size_t>(c.outputWidth) + SPARE, SENTINEL);
  host.input(0).signal = input.data();
  host.output(0).signal = output.data();
  ASSERT_FALSE(host.call(117).hasErrorMessage);
  ASSERT_FALSE(host.call(102).hasErrorMessage);
  ASSERT_FALSE(host.call(104).hasErrorMessage);

  for (int32_t i = 0; i < c.outputWidth; ++i)
    EXPECT_TRUE(std::isnan(output[i])) << "output " << i << " of no samples is " << output[i];
  for (size_t i = static_cast<size_t>(c.outputWidth); i < output.size(); ++i)
    EXPECT_EQ(output[i], SENTINEL) << "element " << i << " beyond the output's width was written";
}

INSTANTIATE_TEST_SUITE_P(
    OutputStep, EmptyThirdDimension,
    testing::Values(EmptyInputCase{"nonRunning", false, false, {0, 3, {2, 2, 0}}, 2},
                    EmptyInputCase{"runningSampleBased", true, false, {0, 3, {2, 2, 0}}, 0},
                    EmptyInputCase{"runningFrameBased", true, true, {0, 3, {2, 3, 0}}, 0}),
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
