// The host's reference statistics: which output elements it compares with
// which samples, and when a difference is a finding.
#include "sim/profiles/accuracy_check.h"

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
