// The host's reference statistics: which output elements it compares with
// which samples, and when a difference is a finding.
#include "sim/profiles/accuracy_check.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "plenvask/host_constants.h"

namespace {

using plenvask::kit::Dims;
using plenvask::sim::AccuracyCheck;
using plenvask::sim::AccuracyFinding;
using plenvask::sim::AccuracySetup;

// The step's data parts (pairs when complex) and output, as the ports hold
// them in double precision.
std::vector<size_t> foundElements(AccuracyCheck& check, std::vector<double> parts,
                                  std::vector<double> output, bool reset = false,
                                  bool complex = false) {
  const plenvask::sim::PortSignal data{parts.data(), parts.size() / (complex ? 2 : 1), DTYPE_DOUBLE,
                                       complex};
  const plenvask::sim::PortSignal out{output.data(), output.size(), DTYPE_DOUBLE, false};
  std::vector<AccuracyFinding> findings;
  check.step(data, reset, out, findings);
  std::vector<size_t> elements;
  for (const AccuracyFinding& finding : findings) elements.push_back(finding.element);
  return elements;
}

TEST(AccuracyCheck, NonRunningMatrixIsComparedColumnByColumn) {
  AccuracyCheck check({.dims = Dims::matrix(2, 2)});
  // Columns (1, 3) and (2, 6): variances 2 and 8; the second is off by 1e-6.
  EXPECT_EQ(foundElements(check, {1, 3, 2, 6}, {2, 8 + 1e-6}), (std::vector<size_t>{1}));
  // Each channel is told once.
  EXPECT_TRUE(foundElements(check, {1, 3, 2, 6}, {2, 9}).empty());
}

TEST(AccuracyCheck, RunningFramesFollowEachColumnRowByRowAndRestartAtAReset) {
  AccuracyCheck check({.running = true, .frames = true, .dims = Dims::matrix(2, 1)});
  EXPECT_TRUE(foundElements(check, {1, 2}, {0, 0.5}).empty());
  EXPECT_TRUE(foundElements(check, {3, 4}, {1, 0x1.aaaaaaaaaaaabp+0}).empty());
  // After a reset the channel holds only this step's samples again.
  EXPECT_TRUE(foundElements(check, {10, 14}, {0, 8}, true).empty());
  // Without one, the same outputs are wrong from the first row on: the one
  // channel is told at its first element.
  EXPECT_EQ(foundElements(check, {10, 14}, {0, 8}), (std::vector<size_t>{0}));
}

TEST(AccuracyCheck, NanWhereTheReferenceIsNotIsAFinding) {
  AccuracyCheck check({.running = true, .standardDeviation = true});
  EXPECT_TRUE(foundElements(check, {0.1}, {0}).empty());
  EXPECT_EQ(foundElements(check, {0.1}, {std::numeric_limits<double>::quiet_NaN()}),
            (std::vector<size_t>{0}));
}

TEST(AccuracyCheck, AZeroReferenceIsMeasuredAgainstTheSquaredMean) {
  // Equal samples: the reference is exactly 0, and a variance below the
  // tolerance's square of the squared mean is no finding, one past it is.
  AccuracyCheck quiet({.dims = Dims::vector(2)});
  EXPECT_TRUE(foundElements(quiet, {1e4, 1e4}, {1e-9}).empty());
  AccuracyCheck loud({.dims = Dims::vector(2)});
  EXPECT_EQ(foundElements(loud, {1e4, 1e4}, {2}), (std::vector<size_t>{0}));
}

// The findings of one running step of sample-based channels.
std::vector<AccuracyFinding> runningFindings(AccuracyCheck& check, std::vector<double> parts,
                                             std::vector<double> output) {
  const plenvask::sim::PortSignal data{parts.data(), parts.size(), DTYPE_DOUBLE, false};
  const plenvask::sim::PortSignal out{output.data(), output.size(), DTYPE_DOUBLE, false};
  std::vector<AccuracyFinding> findings;
  check.step(data, false, out, findings);
  return findings;
}

TEST(AccuracyCheck, EqualSamplesHaveTheExactReference0AndANegativeValueIsAFinding) {
  AccuracyCheck check({.running = true, .dims = Dims::vector(2)});
  EXPECT_TRUE(runningFindings(check, {0.1, 0.1}, {0, 0}).empty());
  // Channel 1 stays equal, channel 2 varies: a tiny negative value is lost
  // only where the exact answer is 0.
  const std::vector<AccuracyFinding> second =
      runningFindings(check, {0.1, 0.3}, {-0x1p-59, 0.02 - 0x1p-59});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].element, 0u);
  EXPECT_TRUE(second[0].constant);
  EXPECT_EQ(second[0].reference, 0.0);
  EXPECT_EQ(second[0].samples, 2u);
}

TEST(AccuracyCheck, RefusesAStepOfAnotherCountOfParts) {
  // Two complex samples are four parts: two are half of them.
  AccuracyCheck running({.running = true, .complex = true, .dims = Dims::vector(2)});
  EXPECT_THROW(foundElements(running, {1, 2}, {0, 0}), std::invalid_argument);
  AccuracyCheck columns({.complex = true, .dims = Dims::vector(2)});
  EXPECT_THROW(foundElements(columns, {1, 2}, {0}), std::invalid_argument);
  EXPECT_THROW(foundElements(columns, {1, 2, 3, 4}, {}), std::invalid_argument);
}

TEST(AccuracyCheck, ComplexSamplesUseTheirSquaredMagnitudes) {
  for (const double second : {4.0, 2.0}) {
    AccuracyCheck check({.running = true, .complex = true});
    EXPECT_TRUE(foundElements(check, {1, 2}, {0}, false, true).empty());
    // (1+2i, 3+4i): |difference|^2 / 2 = 4; only the real parts would give 2.
    EXPECT_EQ(foundElements(check, {3, 4}, {second}, false, true).size(), second == 4.0 ? 0u : 1u);
  }
}

// A run of steps told at once, in batches of any length and with matrices
// in the ports' order or in C order, finds what it finds a step at a time,
// at the same steps and elements, and leaves the same reference.
struct BatchCase {
  const char* name;
  AccuracySetup setup;
  size_t rows, cols;  // the step's matrix (cols 1 for a vector)
};

class CheckedTogether : public testing::TestWithParam<BatchCase> {};

TEST_P(CheckedTogether, StepsFindWhatOneStepAtATimeFinds) {
  const BatchCase& c = GetParam();
  const AccuracySetup& setup = c.setup;
  const size_t elements = c.rows * c.cols, parts = setup.complex ? 2 : 1;
  const size_t outputs = setup.running ? elements : (setup.frames || c.cols > 1 ? c.cols : 1);
  constexpr size_t STEPS = 40;
  // Channels of a large offset, of equal samples and of NaNs; outputs of a
  // few values, most of them far from any reference.
  std::vector<double> data(STEPS * elements * parts), output(STEPS * outputs);
  std::vector<uint8_t> resets(STEPS);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = i % 11 == 0 ? 0.25 : (i % 97 == 0 ? NAN : 1e8 + static_cast<double>((i * 7919) % 13));
  const double values[] = {0.0, 4.0, 1e-20, -0x1p-60, NAN, 14.0};
  for (size_t i = 0; i < output.size(); ++i) output[i] = values[(i * 31) % 6];
  for (size_t s = 0; s < STEPS; ++s) resets[s] = setup.running && s % 9 == 4;
  if (setup.single) {
    for (double& value : data) value = static_cast<float>(value);
    for (double& value : output) value = static_cast<float>(value);
  }
  const int32_t dtype = setup.single ? DTYPE_SINGLE : DTYPE_DOUBLE;
  const size_t size = setup.single ? sizeof(float) : sizeof(double);
  // The steps as the ports hold them, in the ports' type; and in C order.
  const auto typed = [&](const std::vector<double>& held, size_t rowsOf, size_t colsOf,
                         size_t partsOf, bool cOrder) {
    std::vector<unsigned char> bytes(held.size() * size);
    const size_t step = rowsOf * colsOf * partsOf;
    for (size_t i = 0; i < held.size(); ++i) {
      const size_t s = i / step, e = i % step / partsOf, p = i % partsOf;
      const size_t k = e % rowsOf, j = e / rowsOf;
      const size_t at = s * step + (cOrder ? (k * colsOf + j) : e) * partsOf + p;
      const float single = static_cast<float>(held[i]);
      std::memcpy(&bytes[at * size], setup.single ? static_cast<const void*>(&single) : &held[i],
                  size);
    }
    return bytes;
  };
  const auto record = [](const std::vector<AccuracyFinding>& findings, size_t first,
                         std::vector<std::vector<double>>& into) {
    for (const AccuracyFinding& f : findings)
      into.push_back({static_cast<double>(first + f.step), static_cast<double>(f.element), f.block,
                      f.reference, static_cast<double>(f.constant), static_cast<double>(f.samples),
                      f.offset});
  };
  const std::vector<unsigned char> portData = typed(data, c.rows, c.cols, parts, false);
  const bool outputMatrix = setup.running;
  const std::vector<unsigned char> portOutput =
      typed(output, outputMatrix ? c.rows : 1, outputMatrix ? c.cols : outputs, 1, false);
  std::vector<std::vector<double>> oneByOne;
  AccuracyCheck single(setup);
  for (size_t s = 0; s < STEPS; ++s) {
    const plenvask::sim::PortSignal in{
        const_cast<unsigned char*>(&portData[s * elements * parts * size]), elements, dtype,
        setup.complex};
    const plenvask::sim::PortSignal out{const_cast<unsigned char*>(&portOutput[s * outputs * size]),
                                        outputs, dtype, false};
    std::vector<AccuracyFinding> findings;
    single.step(in, resets[s] != 0, out, findings);
    record(findings, s, oneByOne);
  }
  ASSERT_FALSE(oneByOne.empty());
  for (const bool cOrder : {false, true}) {
    const std::vector<unsigned char> inData = typed(data, c.rows, c.cols, parts, cOrder);
    const std::vector<unsigned char> inOutput =
        typed(output, outputMatrix ? c.rows : 1, outputMatrix ? c.cols : outputs, 1, cOrder);
    AccuracyCheck batched(setup);
    std::vector<std::vector<double>> together;
    for (size_t s = 0, n = 1; s < STEPS; s += n, n = n % 7 + 3) {
      n = std::min(n, STEPS - s);
      const plenvask::sim::PortSteps in{
          {const_cast<unsigned char*>(&inData[s * elements * parts * size]), elements, dtype,
           setup.complex},
          elements * parts * size,
          cOrder};
      const plenvask::sim::PortSteps out{
          {const_cast<unsigned char*>(&inOutput[s * outputs * size]), outputs, dtype, false},
          outputs * size,
          cOrder};
      std::vector<AccuracyFinding> findings;
      batched.steps(in, &resets[s], out, n, findings);
      record(findings, s, together);
    }
    ASSERT_EQ(together.size(), oneByOne.size()) << (cOrder ? "C order" : "the ports' order");
    for (size_t i = 0; i < together.size(); ++i)
      for (size_t f = 0; f < together[i].size(); ++f)
        ASSERT_EQ(std::bit_cast<uint64_t>(together[i][f]), std::bit_cast<uint64_t>(oneByOne[i][f]))
            << "finding " << i << ", field " << f << (cOrder ? ", C order" : "");
    const std::vector<double> state = batched.state(), expected = single.state();
    ASSERT_EQ(state.size(), expected.size());
    EXPECT_EQ(std::memcmp(state.data(), expected.data(), state.size() * sizeof(double)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    AccuracyCheck, CheckedTogether,
    testing::Values(
        BatchCase{"RunningSamples", {.running = true, .dims = Dims::vector(5)}, 5, 1},
        BatchCase{"RunningOneSample", {.running = true, .standardDeviation = true}, 1, 1},
        BatchCase{"RunningComplexSingleSamples",
                  {.running = true, .complex = true, .single = true, .dims = Dims::vector(9)},
                  9,
                  1},
        BatchCase{"RunningSampleMatrix", {.running = true, .dims = Dims::matrix(3, 4)}, 3, 4},
        BatchCase{
            "RunningFrames", {.running = true, .frames = true, .dims = Dims::matrix(6, 70)}, 6, 70},
        BatchCase{"RunningComplexFramesStd",
                  {.running = true,
                   .standardDeviation = true,
                   .frames = true,
                   .complex = true,
                   .dims = Dims::matrix(5, 9)},
                  5,
                  9},
        BatchCase{"NonRunningFrames", {.frames = true, .dims = Dims::matrix(9, 70)}, 9, 70},
        BatchCase{"NonRunningSingleComplexMatrix",
                  {.complex = true, .single = true, .dims = Dims::matrix(4, 3)},
                  4,
                  3},
        BatchCase{"NonRunningColumnOverSteps", {.dims = Dims::vector(40)}, 40, 1}),
    [](const testing::TestParamInfo<BatchCase>& p) { return p.param.name; });

}  // namespace
