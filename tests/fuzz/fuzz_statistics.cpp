// Fuzz target: the statistics. Random shapes, modes, precisions, statistics,
// reset patterns, counter positions and values (subnormals, signed zeros,
// infinities, NaNs, huge magnitudes) through the block's output step, against
// the straightforward reference, bit for bit (any NaN matches any NaN): the
// outputs, the number of warnings, and in running mode the counter and every
// running sum.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "stats_block.h"
#include "stats_reference.h"

namespace {

using fuzzsupport::Input;
using fuzzsupport::require;
using stats_test::BlockConfig;
using stats_test::Layout;

constexpr int MAX_STEPS = 8;

BlockConfig drawConfig(Input& in) {
  BlockConfig c;
  c.layout = static_cast<Layout>(in.range<int>(0, 3));
  const bool wide = in.range<int>(0, 15) == 0;
  c.rows = wide ? in.range<int32_t>(1, 200) : in.range<int32_t>(1, 6);
  c.cols = stats_test::isOneDimensional(c.layout) ? 1 : in.range<int32_t>(1, 5);
  c.complex = in.flag();
  c.running = in.flag();
  c.fcn = in.flag() ? FCN_STD_DEV : FCN_VARIANCE;
  c.dataType = in.flag() ? DTYPE_SINGLE : DTYPE_DOUBLE;
  c.resetPort = c.running && in.flag();
  c.resetType = in.range<int32_t>(DTYPE_DOUBLE, DTYPE_BOOLEAN);
  return c;
}

// One step's values: all of one family now and then, so that cancellation
// and overflow inside a column are reached, else each value on its own.
std::vector<double> drawInput(Input& in, size_t count) {
  std::vector<double> values(count);
  const int family = in.range<int>(0, 3);
  const double base = in.edgyDouble();
  for (double& value : values) {
    switch (family) {
      case 0:
        value = base;  // a constant column: the variance should be 0, rounding aside
        break;
      case 1:
        value = base + static_cast<double>(in.range<int>(-2, 2));
        break;
      default:
        value = in.edgyDouble();
        break;
    }
  }
  return values;
}

// A reset value representable in the reset input's type; floating types also
// get NaN (resets) and -0.0 (does not).
double drawResetValue(Input& in, int32_t type, bool& resets) {
  const bool floating = type == DTYPE_DOUBLE || type == DTYPE_SINGLE;
  switch (in.range<int>(0, 5)) {
    case 0:
      resets = true;
      return floating ? fuzzsupport::doubleFromBits(0x7FF8000000000000u) : 1.0;
    case 1:
      resets = false;
      return floating ? -0.0 : 0.0;
    case 2:
      resets = true;
      return static_cast<double>(in.range<int>(1, 127));
    default:
      resets = false;
      return 0.0;
  }
}

template <class T>
std::vector<double> referenceStep(const BlockConfig& c, const std::vector<double>& values,
                                  uint32_t& counter, std::vector<double>& sums, int& warnings) {
  const std::vector<T> input(values.begin(), values.end());
  const int32_t width = stats_test::inputElements(c);
  const int32_t rows = stats_test::samplesPerColumn(c);
  const int32_t cols = stats_test::reducedColumns(c);
  std::vector<T> output(static_cast<size_t>(stats_test::outputElements(c)), T(-1));
  warnings = 0;
  if (!c.running) {
    if (width == 1 || (c.layout == Layout::Frame && rows == 1))
      output.assign(output.size(), T(0));
    else
      stats_reference::nonRunning(input.data(), rows, cols, c.complex, c.fcn, output.data());
  } else {
    const stats_reference::RunningState state{&counter, sums.data()};
    warnings = stats_test::isFrameLayout(c.layout)
                   ? stats_reference::runningFrame(input.data(), rows, cols, c.complex, c.fcn,
                                                   state, output.data())
                   : stats_reference::runningSample(input.data(), rows, cols, c.complex, c.fcn,
                                                    state, output.data());
  }
  return std::vector<double>(output.begin(), output.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const BlockConfig c = drawConfig(in);
  stats_test::StatsBlock block(c);
  uint32_t referenceCounter = 0;
  std::vector<double> referenceSums(c.running ? block.sumCount() : 0, 0.0);
  const size_t values = static_cast<size_t>(stats_test::inputElements(c)) * (c.complex ? 2 : 1);
  const std::string config = stats_test::describe(c);

  const int steps = in.range<int>(1, MAX_STEPS);
  for (int s = 0; s < steps; ++s) {
    const std::string label = config + ", step " + std::to_string(s + 1);
    if (c.running && in.range<int>(0, 7) == 0) {
      // Near the counter's limit, or past 2^31 - 1, in the block and the reference alike.
      const uint32_t bases[] = {4294967295u, 2147483647u, 2147483648u};
      const uint32_t value = in.pick(bases) - static_cast<uint32_t>(in.range<int>(0, 3));
      block.counter() = value;
      referenceCounter = value;
    }
    if (c.running && in.range<int>(0, 15) == 0) {
      block.host().call(102);
      referenceCounter = 0;
    }
    if (block.hasResetPort()) {
      bool resets = false;
      block.setResetValue(drawResetValue(in, c.resetType, resets));
      if (resets) referenceCounter = 0;
    }
    const std::vector<double> input = drawInput(in, values);
    block.setInput(input);

    const plenvask::kit::CallOutcome outcome = block.step();
    int warnings = 0;
    const std::vector<double> expected =
        c.dataType == DTYPE_SINGLE
            ? referenceStep<float>(c, input, referenceCounter, referenceSums, warnings)
            : referenceStep<double>(c, input, referenceCounter, referenceSums, warnings);

    require(!outcome.raised && !outcome.hasErrorMessage, "a step reports nothing",
            label + ": " + outcome.errorMessage);
    require(outcome.warnings.size() == static_cast<size_t>(warnings), "warnings",
            label + ": got " + std::to_string(outcome.warnings.size()) + ", want " +
                std::to_string(warnings));
    const std::vector<double> y = block.output();
    require(y.size() == expected.size(), "output width", label);
    for (size_t i = 0; i < y.size(); ++i)
      require(stats_test::sameValue(y[i], expected[i]), "output bit for bit",
              label + ", output " + std::to_string(i) + ": block " + stats_test::hexText(y[i]) +
                  ", reference " + stats_test::hexText(expected[i]));
    if (!c.running) continue;
    require(block.counter() == referenceCounter, "counter", label);
    for (size_t i = 0; i < referenceSums.size(); ++i)
      require(stats_test::sameValue(block.sums()[i], referenceSums[i]), "running sums bit for bit",
              label + ", StdVarData[" + std::to_string(i) + "]: block " +
                  stats_test::hexText(block.sums()[i]) + ", reference " +
                  stats_test::hexText(referenceSums[i]));
  }
  return 0;
}
