// The plug-in against its portable-kernels build (the same sources with the
// portable kernels alone), end to end: both loaded and run by the simulation
// host on the same signals, for every mode, precision, complexity and
// statistic, on shapes around the kernels' vector widths and frame tables,
// must give the same output bits at every step, NaN payloads and signs
// included.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "mixed_values.h"
#include "plenvask/host_constants.h"
#include "sim/engine/plugin_library.h"
#include "sim/engine/simulation.h"
#include "statistics_nan_payloads.h"

namespace {

using plenvask::kit::Dims;
using plenvask::sim::PluginLibrary;
using plenvask::sim::Simulation;
using plenvask::sim::SimulationSetup;

constexpr int STEPS = 6;
constexpr int RESET_STEP = 4;  // the running blocks restart here

enum class Mode { NonRunning, RunningSample, RunningFrame };

struct BuildCase {
  Mode mode;
  bool single;
  bool complex;
  bool stdDev;
};

std::string caseName(const BuildCase& c) {
  const char* mode = c.mode == Mode::NonRunning      ? "NonRunning"
                     : c.mode == Mode::RunningSample ? "RunningSample"
                                                     : "RunningFrame";
  return std::string(mode) + (c.single ? "Single" : "Double") + (c.complex ? "Complex" : "Real") +
         (c.stdDev ? "StdDev" : "Variance");
}

void PrintTo(const BuildCase& c, std::ostream* out) {
  *out << caseName(c);
}

std::vector<BuildCase> allCases() {
  std::vector<BuildCase> cases;
  for (Mode mode : {Mode::NonRunning, Mode::RunningSample, Mode::RunningFrame})
    for (bool single : {false, true})
      for (bool complex : {false, true})
        for (bool stdDev : {false, true}) cases.push_back({mode, single, complex, stdDev});
  return cases;
}

struct Shape {
  Dims dims;
  bool frames;
};

// Whole vector blocks, part blocks and leftovers in rows and columns; for
// frames also one row, a 1-D frame, and frames taller than a table of the
// step's reciprocals.
std::vector<Shape> shapesOf(Mode mode) {
  if (mode == Mode::RunningFrame)
    return {{Dims::matrix(1, 7), true},
            {Dims::matrix(8, 5), true},
            {Dims::vector(64), true},
            {Dims::matrix(61, 40), true},
            {Dims::matrix(700, 19), true}};
  std::vector<Shape> shapes = {{Dims::vector(1), false},
                               {Dims::vector(37), false},
                               {Dims::matrix(7, 9), false},
                               {Dims::matrix(16, 23), false}};
  if (mode == Mode::NonRunning) shapes.push_back({Dims::matrix(131, 11), true});
  return shapes;
}

using Random = std::mt19937;

// A step's values, of one of the kinds of mixed_values.h (beyond 9.8
// non-finite), or at the NaN steps NaNs of distinct payloads and signs among
// ordinary values, which only the same order of every sum's operands keeps
// alike.
constexpr int NAN_STEPS[] = {2, 5};

std::vector<double> stepValues(Random& random, size_t count, int step) {
  for (int nanStep : NAN_STEPS)
    if (step == nanStep) return stats_test::nanPayloadValues(random, count, 0.3);
  return plenvask::test::mixedValues(random, count, 9.8);
}

// Every step's output of one build, as the bits of the doubles the host
// reads them into (single precision widened exactly).
std::vector<uint64_t> outputBits(const PluginLibrary& library, const SimulationSetup& setup,
                                 unsigned seed) {
  Simulation simulation(library.entry(), library.name(), setup, [](long, const std::string&) {});
  simulation.initialise();
  simulation.propagate();
  simulation.declareWork();
  simulation.start();
  Random random(seed);
  const size_t parts = static_cast<size_t>(setup.dataDims.width) * (setup.complex ? 2 : 1);
  std::vector<uint64_t> bits;
  for (int step = 1; step <= STEPS; ++step) {
    const double reset = step == RESET_STEP ? 1.0 : 0.0;
    for (double y : simulation.compute(stepValues(random, parts, step), reset))
      bits.push_back(std::bit_cast<uint64_t>(y));
  }
  simulation.finish();
  return bits;
}

const PluginLibrary& defaultBuild() {
  static const PluginLibrary library(MELQUARVENT_MODULE_PATH);
  return library;
}

const PluginLibrary& portableBuild() {
  static const PluginLibrary library(MELQUARVENT_PORTABLE_MODULE_PATH);
  return library;
}

class KernelBuilds : public testing::TestWithParam<BuildCase> {};

TEST_P(KernelBuilds, GiveTheSameBitsOnEveryShape) {
  const BuildCase& c = GetParam();
  const bool running = c.mode != Mode::NonRunning;
  unsigned seed = 1;
  for (const Shape& shape : shapesOf(c.mode)) {
    SimulationSetup setup;
    setup.params = {c.stdDev ? 1.0 : 0.0, running ? 1.0 : 0.0, running ? 1.0 : 0.0};
    setup.dataDims = shape.dims;
    setup.frames = shape.frames;
    setup.complex = c.complex;
    setup.dataType = c.single ? DTYPE_SINGLE : DTYPE_DOUBLE;
    const std::string label =
        caseName(c) + " " + toString(shape.dims) + (shape.frames ? " frames" : "");
    const std::vector<uint64_t> expected = outputBits(defaultBuild(), setup, seed);
    const std::vector<uint64_t> portable = outputBits(portableBuild(), setup, seed);
    ASSERT_EQ(portable.size(), expected.size()) << label;
    const size_t perStep = expected.size() / STEPS;
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(portable[i], expected[i])
          << label << ", step " << i / perStep + 1 << ", output part " << i % perStep
          << ": portable " << std::hexfloat << std::bit_cast<double>(portable[i]) << ", default "
          << std::bit_cast<double>(expected[i]);
    ++seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Statistics, KernelBuilds, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<BuildCase>& p) {
                           return caseName(p.param);
                         });

}  // namespace
