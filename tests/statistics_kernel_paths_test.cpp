// Every instruction-set path of the statistics kernels against the plain
// reference, bit for bit: shapes that fill whole vector blocks, part blocks
// and scalar remainders in rows and columns, both precisions, real and
// complex, variance and standard deviation, and running counts at 0, just
// below the limit and past 2^31 - 1; and frames that cross the kernels' row
// chunks, float counts past 2^22 and extreme magnitudes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "block/params.h"
#include "block/stats_kernel_targets.h"
#include "block/stats_kernels.h"
#include "kernel_paths.h"
#include "mixed_values.h"
#include "statistics_nan_payloads.h"
#include "stats_block.h"
#include "stats_reference.h"

namespace {

using stats_test::hexText;
using stats_test::sameValue;
using stats_test::testKernelsFor;

enum class Routine { NonRunning, RunningSample, RunningFrame };

const char* routineName(Routine routine) {
  switch (routine) {
    case Routine::NonRunning:
      return "NonRunning";
    case Routine::RunningSample:
      return "RunningSample";
    case Routine::RunningFrame:
      return "RunningFrame";
  }
  return "?";
}

struct PathCase {
  KernelPath path;
  Routine routine;
  bool single;
  bool complex;
  int32_t fcn;
};

std::string caseName(const PathCase& c) {
  return stats_test::pathTestName(c.path) + routineName(c.routine) +
         (c.single ? "Single" : "Double") + (c.complex ? "Complex" : "Real") +
         (c.fcn == FCN_STD_DEV ? "StdDev" : "Variance");
}

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << caseName(c);
}

std::vector<PathCase> allCases() {
  std::vector<PathCase> cases;
  for (KernelPath path : stats_test::everyKernelPath())
    for (Routine routine : {Routine::NonRunning, Routine::RunningSample, Routine::RunningFrame})
      for (bool single : {false, true})
        for (bool complex : {false, true})
          for (int32_t fcn : {FCN_VARIANCE, FCN_STD_DEV})
            cases.push_back({path, routine, single, complex, fcn});
  return cases;
}

// Rows and columns around every block width the kernels use (2, 4 and 8
// lanes or columns), so that whole blocks, part blocks and leftovers occur,
// and frames of fewer rows than lanes; their products, the sample-based
// channel counts, leave every remainder of sixteen lanes.
const int32_t SIZES[] = {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 15, 16, 17, 23};

using Random = std::mt19937;

// Values of one of the kinds of mixed_values.h; beyond 9.5 non-finite.
std::vector<double> randomValues(Random& random, size_t count) {
  return plenvask::test::mixedValues(random, count, 9.5);
}

// Running sums a channel could hold: sums over a few earlier samples.
std::vector<double> randomSums(Random& random, size_t channels, bool complex, bool single) {
  std::vector<double> sums(channels * (complex ? 3 : 2));
  std::uniform_real_distribution<double> uniform(-50.0, 50.0);
  for (size_t i = 0; i < sums.size(); ++i) {
    const bool squares = (i % (complex ? 3 : 2)) == (complex ? 2u : 1u);
    double v = squares ? std::abs(uniform(random)) * 40.0 : uniform(random);
    sums[i] = single ? static_cast<double>(static_cast<float>(v)) : v;
  }
  return sums;
}

class KernelPaths : public testing::TestWithParam<PathCase> {
 protected:
  template <class T>
  void checkShape(const StatsKernelsOf<T>& kernels, Random& random, int32_t rows, int32_t cols);

  template <class T>
  void expectSame(const std::vector<T>& kernel, const std::vector<T>& reference,
                  const std::string& label, const char* what) {
    ASSERT_EQ(kernel.size(), reference.size()) << label;
    for (size_t i = 0; i < kernel.size(); ++i)
      ASSERT_TRUE(sameValue(kernel[i], reference[i]))
          << label << ", " << what << "[" << i << "]: kernel " << hexText(kernel[i])
          << ", reference " << hexText(reference[i]);
  }
};

template <class T>
void KernelPaths::checkShape(const StatsKernelsOf<T>& kernels, Random& random, int32_t rows,
                             int32_t cols) {
  const PathCase& c = GetParam();
  const size_t elements = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  const std::vector<double> values = randomValues(random, elements * (c.complex ? 2 : 1));
  const std::vector<T> u(values.begin(), values.end());
  std::string label = caseName(c) + " " + std::to_string(rows) + " x " + std::to_string(cols);

  if (c.routine == Routine::NonRunning) {
    if (rows < 2) return;
    std::vector<T> y(static_cast<size_t>(cols), T(-1)), expected(y);
    (c.complex ? kernels.nonRunningComplex : kernels.nonRunningReal)(u.data(), y.data(), rows, cols,
                                                                     c.fcn);
    stats_reference::nonRunning(u.data(), rows, cols, c.complex, c.fcn, expected.data());
    return expectSame(y, expected, label, "y");
  }

  const bool frame = c.routine == Routine::RunningFrame;
  const size_t channels = frame ? static_cast<size_t>(cols) : elements;
  // Counts on entry: a restart (frames only), small, past 2^31 - 1, and as
  // close to the limit as the frame allows.
  const uint32_t limitEntry = frame ? 4294967295u - static_cast<uint32_t>(rows) : 4294967294u;
  const uint32_t entries[] = {frame ? 0u : 1u, 5u, 2147483647u, limitEntry};
  for (uint32_t entry : entries) {
    const std::string at = label + ", count on entry " + std::to_string(entry);
    std::vector<double> sums = randomSums(random, channels, c.complex, c.single);
    if (entry == 0) sums.assign(sums.size(), 0.0);
    std::vector<double> expectedSums = sums;
    std::vector<T> y(elements, T(-1)), expected(y);
    uint32_t counter = entry;
    const stats_reference::RunningState state{&counter, expectedSums.data()};
    if (frame) {
      (c.complex ? kernels.runningFrameComplex : kernels.runningFrameReal)(
          u.data(), sums.data(), y.data(), rows, cols, entry, c.fcn);
      EXPECT_EQ(stats_reference::runningFrame(u.data(), rows, cols, c.complex, c.fcn, state,
                                              expected.data()),
                0)
          << at;
    } else {
      (c.complex ? kernels.runningSampleComplex : kernels.runningSampleReal)(
          u.data(), sums.data(), y.data(), channels, entry + 1u, c.fcn);
      EXPECT_EQ(stats_reference::runningSample(u.data(), rows, cols, c.complex, c.fcn, state,
                                               expected.data()),
                0)
          << at;
    }
    expectSame(y, expected, at, "y");
    expectSame(sums, expectedSums, at, "StdVarData");
  }
}

TEST_P(KernelPaths, MatchTheReferenceBitForBitOnEveryShape) {
  const PathCase& c = GetParam();
  const StatsKernels* kernels = testKernelsFor(c.path);
  if (kernels == nullptr) GTEST_SKIP() << caseName(c) << ": this processor lacks the path";
  Random random(static_cast<Random::result_type>(c.path * 1000 + static_cast<int>(c.routine) * 100 +
                                                 c.single * 8 + c.complex * 2 + c.fcn));
  for (int32_t rows : SIZES) {
    for (int32_t cols : SIZES) {
      if (c.single)
        checkShape(kernels->f32, random, rows, cols);
      else
        checkShape(kernels->f64, random, rows, cols);
      if (HasFatalFailure()) return;
    }
  }
  // Complex columns of more than 16 MiB, which the column loops fetch ahead
  // of: odd rows, and columns past the last full block.
  if (c.routine == Routine::NonRunning && c.complex) {
    if (c.single)
      checkShape(kernels->f32, random, 1031, 1030);
    else
      checkShape(kernels->f64, random, 1031, 1030);
  }
}

INSTANTIATE_TEST_SUITE_P(Statistics, KernelPaths, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<PathCase>& p) {
                           return caseName(p.param);
                         });

// Frames for the paths whose column blocks share one table of reciprocals
// of a step's counts: frames taller than a table's rows, float counts that
// pass 2^22 within a frame, and columns whose spreads reach the lanes that
// the fused quotient leaves to a true division.
enum class FrameValues { Ordinary, Extreme };

struct FrameShape {
  const char* name;
  int32_t rows;
  int32_t cols;
  std::vector<uint32_t> entries;
  FrameValues values;
};

const uint32_t FLOAT_EXACT = uint32_t{1} << 22;

const FrameShape FRAME_SHAPES[] = {
    {"TallerThanTwoTables", 700, 19, {0u, 5u, 2147483647u}, FrameValues::Ordinary},
    {"CountsPast2To22",
     531,
     19,
     {FLOAT_EXACT - 300u, FLOAT_EXACT - 256u, FLOAT_EXACT - 1u, FLOAT_EXACT},
     FrameValues::Ordinary},
    {"ExtremeColumns", 61, 40, {0u, 9u}, FrameValues::Extreme},
    {"TallExtremeColumns", 600, 40, {0u, 1000u}, FrameValues::Extreme},
    // Frames of fewer rows than lanes, taken apart as interleaved fields.
    {"TwoRowsOfExtremeColumns", 2, 40, {0u, 9u}, FrameValues::Extreme},
    {"ThreeRowsOfExtremeColumns", 3, 40, {0u, 9u}, FrameValues::Extreme},
    // One row after the first is a sample-based step: runs of channels whose
    // spreads all qualify for the fused quotient and runs with some that do
    // not.
    {"OneRowOfExtremeColumns", 1, 300, {9u, 1000u}, FrameValues::Extreme},
};

using FrameParam = std::tuple<PathCase, FrameShape>;

std::string frameCaseName(const FrameParam& p) {
  return caseName(std::get<0>(p)) + std::get<1>(p).name;
}

void PrintTo(const FrameParam& p, std::ostream* out) {
  *out << frameCaseName(p);
}

std::vector<PathCase> frameCases() {
  std::vector<PathCase> cases;
  for (const PathCase& c : allCases())
    if (c.routine == Routine::RunningFrame) cases.push_back(c);
  return cases;
}

// Column-major values, each column of one kind. Extreme columns: ordinary
// values, signed zeros, magnitudes whose squares are subnormal or near the
// smallest the fused quotient takes, magnitudes whose squares overflow or
// come near the largest, and ordinary columns with one infinity or NaN.
std::vector<double> frameValues(Random& random, const FrameShape& shape, bool complex,
                                bool single) {
  std::uniform_real_distribution<double> uniform(-10.0, 10.0);
  std::uniform_int_distribution<int> kinds(0, shape.values == FrameValues::Extreme ? 11 : 0);
  std::uniform_int_distribution<int32_t> rowOf(0, shape.rows - 1);
  const double tiny = single ? 0x1p-75 : 0x1p-540;
  const double nearSmallest = single ? 0x1p-46 : 0x1p-481;
  const double huge = single ? 0x1p70 : 0x1p520;
  const double nearLargest = single ? 0x1p55 : 0x1p500;
  const size_t parts = complex ? 2 : 1;
  const size_t rows = static_cast<size_t>(shape.rows);
  std::vector<double> values(rows * static_cast<size_t>(shape.cols) * parts);
  for (size_t j = 0; j < static_cast<size_t>(shape.cols); ++j) {
    const int kind = kinds(random);
    const size_t markedRow = static_cast<size_t>(rowOf(random));
    for (size_t i = j * rows * parts; i < (j + 1) * rows * parts; ++i) {
      const double u = uniform(random);
      const bool atMarkedRow = (i / parts) % rows == markedRow;
      switch (kind) {
        case 6:
          values[i] = u > 0.0 ? 0.0 : -0.0;
          break;
        case 7:
          values[i] = u * tiny;
          break;
        case 8:
          values[i] = u * nearSmallest;
          break;
        case 9:
          values[i] = u * huge;
          break;
        case 10:
          values[i] = u * nearLargest;
          break;
        case 11:
          values[i] = !atMarkedRow ? u
                      : u > 0.0    ? std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::quiet_NaN();
          break;
        default:
          values[i] = u;
      }
    }
  }
  return values;
}

class FramePaths : public testing::TestWithParam<FrameParam> {
 protected:
  template <class T>
  void checkFrame(const StatsKernelsOf<T>& kernels, Random& random);
};

template <class T>
void FramePaths::checkFrame(const StatsKernelsOf<T>& kernels, Random& random) {
  const PathCase& c = std::get<0>(GetParam());
  const FrameShape& shape = std::get<1>(GetParam());
  const std::vector<double> values = frameValues(random, shape, c.complex, c.single);
  const std::vector<T> u(values.begin(), values.end());
  const size_t elements = static_cast<size_t>(shape.rows) * static_cast<size_t>(shape.cols);
  for (uint32_t entry : shape.entries) {
    const std::string at = frameCaseName(GetParam()) + ", count on entry " + std::to_string(entry);
    // Extreme columns continue from sums of zeros, so that their own values
    // decide the spreads.
    std::vector<double> sums =
        randomSums(random, static_cast<size_t>(shape.cols), c.complex, c.single);
    if (entry == 0 || shape.values == FrameValues::Extreme) sums.assign(sums.size(), 0.0);
    std::vector<double> expectedSums = sums;
    std::vector<T> y(elements, T(-1)), expected(y);
    uint32_t counter = entry;
    const stats_reference::RunningState state{&counter, expectedSums.data()};
    (c.complex ? kernels.runningFrameComplex : kernels.runningFrameReal)(
        u.data(), sums.data(), y.data(), shape.rows, shape.cols, entry, c.fcn);
    EXPECT_EQ(stats_reference::runningFrame(u.data(), shape.rows, shape.cols, c.complex, c.fcn,
                                            state, expected.data()),
              0)
        << at;
    for (size_t i = 0; i < elements; ++i)
      ASSERT_TRUE(sameValue(y[i], expected[i]))
          << at << ", y[" << i << "]: kernel " << hexText(y[i]) << ", reference "
          << hexText(expected[i]);
    for (size_t i = 0; i < sums.size(); ++i)
      ASSERT_TRUE(sameValue(sums[i], expectedSums[i]))
          << at << ", StdVarData[" << i << "]: kernel " << hexText(sums[i]) << ", reference "
          << hexText(expectedSums[i]);
  }
}

TEST_P(FramePaths, MatchTheReferenceBitForBit) {
  const PathCase& c = std::get<0>(GetParam());
  const StatsKernels* kernels = testKernelsFor(c.path);
  if (kernels == nullptr) GTEST_SKIP() << caseName(c) << ": this processor lacks the path";
  Random random(static_cast<Random::result_type>(std::get<1>(GetParam()).rows * 7 + c.single * 8 +
                                                 c.complex * 2 + c.fcn));
  if (c.single)
    checkFrame(kernels->f32, random);
  else
    checkFrame(kernels->f64, random);
}

INSTANTIATE_TEST_SUITE_P(Statistics, FramePaths,
                         testing::Combine(testing::ValuesIn(frameCases()),
                                          testing::ValuesIn(FRAME_SHAPES)),
                         [](const testing::TestParamInfo<FrameParam>& p) {
                           return frameCaseName(p.param);
                         });

// Every pair of paths on inputs and running sums full of NaNs of distinct
// payloads: the outputs and the records bit for bit, the NaNs' payloads and
// signs included. The reference is left out: only the paths promise which
// NaN a sum of two NaNs keeps.
struct PairCase {
  Routine routine;
  bool single;
  bool complex;
  int32_t fcn;
};

std::string pairCaseName(const PairCase& c) {
  return std::string(routineName(c.routine)) + (c.single ? "Single" : "Double") +
         (c.complex ? "Complex" : "Real") + (c.fcn == FCN_STD_DEV ? "StdDev" : "Variance");
}

void PrintTo(const PairCase& c, std::ostream* out) {
  *out << pairCaseName(c);
}

std::vector<PairCase> pairCases() {
  std::vector<PairCase> cases;
  for (Routine routine : {Routine::NonRunning, Routine::RunningSample, Routine::RunningFrame})
    for (bool single : {false, true})
      for (bool complex : {false, true})
        for (int32_t fcn : {FCN_VARIANCE, FCN_STD_DEV})
          cases.push_back({routine, single, complex, fcn});
  return cases;
}

// Shapes with whole blocks of every path's widths and leftovers, and enough
// channels or columns for the shared reciprocals.
const int32_t PAIR_SHAPES[][2] = {{2, 3}, {7, 9}, {16, 23}, {64, 17}, {3, 64}, {300, 40}};

template <class T>
struct PathResult {
  std::vector<T> y;
  std::vector<double> sums;
};

template <class T>
PathResult<T> runPath(const StatsKernelsOf<T>& k, const PairCase& c, const std::vector<T>& u,
                      std::vector<double> sums, int32_t rows, int32_t cols, uint32_t entry) {
  const size_t elements = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  PathResult<T> r{
      std::vector<T>(c.routine == Routine::NonRunning ? static_cast<size_t>(cols) : elements,
                     T(-1)),
      std::move(sums)};
  switch (c.routine) {
    case Routine::NonRunning:
      (c.complex ? k.nonRunningComplex : k.nonRunningReal)(u.data(), r.y.data(), rows, cols, c.fcn);
      break;
    case Routine::RunningSample:
      (c.complex ? k.runningSampleComplex : k.runningSampleReal)(
          u.data(), r.sums.data(), r.y.data(), elements, entry + 1u, c.fcn);
      break;
    case Routine::RunningFrame:
      (c.complex ? k.runningFrameComplex : k.runningFrameReal)(u.data(), r.sums.data(), r.y.data(),
                                                               rows, cols, entry, c.fcn);
      break;
  }
  return r;
}

template <class T>
std::string bitsText(T value) {
  char text[32];
  if constexpr (sizeof(T) == 8)
    std::snprintf(text, sizeof text, "0x%016llx",
                  static_cast<unsigned long long>(std::bit_cast<uint64_t>(value)));
  else
    std::snprintf(text, sizeof text, "0x%08x", std::bit_cast<uint32_t>(value));
  return text;
}

template <class T>
void expectSameBits(const std::vector<T>& a, const std::vector<T>& b, const std::string& label,
                    const char* what) {
  ASSERT_EQ(a.size(), b.size()) << label;
  for (size_t i = 0; i < a.size(); ++i)
    ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(T)), 0)
        << label << ", " << what << "[" << i << "]: " << bitsText(a[i]) << " against "
        << bitsText(b[i]);
}

class PathPairs : public testing::TestWithParam<PairCase> {
 protected:
  template <class T>
  void checkPairs(Random& random, int32_t rows, int32_t cols);
};

template <class T>
void PathPairs::checkPairs(Random& random, int32_t rows, int32_t cols) {
  const PairCase& c = GetParam();
  const size_t parts = c.complex ? 2 : 1;
  const size_t elements = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  const std::vector<double> values = stats_test::nanPayloadValues(random, elements * parts, 0.3);
  const std::vector<T> u(values.begin(), values.end());
  const size_t channels = c.routine == Routine::RunningFrame ? static_cast<size_t>(cols) : elements;
  // The records hold NaNs of their own; a frame also restarts from cleared
  // records (a count of 0 on entry).
  std::vector<double> sums = stats_test::nanPayloadValues(random, channels * (parts + 1), 0.2);
  if (c.single)
    for (double& v : sums) v = static_cast<double>(static_cast<float>(v));
  std::vector<uint32_t> entries = {5u};
  if (c.routine == Routine::RunningFrame) entries.push_back(0u);
  if (c.routine == Routine::NonRunning && rows < 2) return;
  for (uint32_t entry : entries) {
    const std::vector<double> start = entry == 0 ? std::vector<double>(sums.size(), 0.0) : sums;
    std::vector<std::pair<KernelPath, PathResult<T>>> results;
    for (KernelPath path : stats_test::everyKernelPath())
      if (const StatsKernels* kernels = testKernelsFor(path))
        results.emplace_back(path, runPath(kernelsOf<T>(*kernels), c, u, start, rows, cols, entry));
    for (size_t i = 0; i < results.size(); ++i) {
      for (size_t j = i + 1; j < results.size(); ++j) {
        const std::string label = pairCaseName(c) + " " + std::to_string(rows) + " x " +
                                  std::to_string(cols) + ", count on entry " +
                                  std::to_string(entry) + ": " +
                                  stats_test::pathTestName(results[i].first) + " against " +
                                  stats_test::pathTestName(results[j].first);
        expectSameBits(results[i].second.y, results[j].second.y, label, "y");
        expectSameBits(results[i].second.sums, results[j].second.sums, label, "StdVarData");
      }
    }
  }
}

TEST_P(PathPairs, GiveTheSameBitsNanPayloadsAndSignsIncluded) {
  const PairCase& c = GetParam();
  Random random(static_cast<Random::result_type>(static_cast<int>(c.routine) * 100 + c.single * 8 +
                                                 c.complex * 2 + c.fcn));
  for (const auto& shape : PAIR_SHAPES) {
    if (c.single)
      checkPairs<float>(random, shape[0], shape[1]);
    else
      checkPairs<double>(random, shape[0], shape[1]);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Statistics, PathPairs, testing::ValuesIn(pairCases()),
                         [](const testing::TestParamInfo<PairCase>& p) {
                           return pairCaseName(p.param);
                         });

// The widest of the plug-in's paths that this processor runs: the first of
// the table that it has.
const StatsKernels* widestAvailable() {
  for (KernelPath path : stats_test::everyKernelPath())
    if (const StatsKernels* kernels = statsKernelsFor(path)) return kernels;
  return nullptr;
}

// The output step uses the widest path the processor has.
TEST(KernelPaths, TheStepUsesTheWidestPathTheProcessorRuns) {
  EXPECT_EQ(&widestStatsKernels(), widestAvailable())
      << KERNEL_PATH_NAMES[widestStatsKernels().path];
}

TEST(KernelPaths, UnknownPathHasNoKernels) {
  EXPECT_EQ(statsKernelsFor(KERNEL_PATH_COUNT), nullptr);
  EXPECT_EQ(testKernelsFor(KERNEL_PATH_COUNT), nullptr);
}

// The tests' own targets run on any processor, and are not the plug-in's.
TEST(KernelPaths, ThePlugInHasNoTestTarget) {
#define EXPECT_TEST_TARGET(name, NAME)                              \
  EXPECT_EQ(statsKernelsFor(KERNEL_PATH_##NAME), nullptr) << #name; \
  EXPECT_NE(testKernelsFor(KERNEL_PATH_##NAME), nullptr) << #name;
  MELQUARVENT_TEST_KERNEL_TARGETS(EXPECT_TEST_TARGET)
#undef EXPECT_TEST_TARGET
}

}  // namespace
