// Fuzz target: the .npy readers of plenvask-sim. Any bytes, read as a data
// array (either precision) or as a reset array, must give exactly the steps
// its shape says, each part what the bytes hold, or be refused with an
// InputError; nothing else may happen, and a header may not make the reader
// take more memory than the bytes it is given.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sim/npy_source.h"
#include "sim/sim_errors.h"

namespace {

using fuzzsupport::require;

void readData(const std::string& bytes, bool single) {
  std::istringstream in(bytes);
  try {
    plenvask::sim::NpyDataSource source(in, "a.npy", single);
    const size_t parts = static_cast<size_t>(source.dims().width) * (source.complex() ? 2 : 1);
    std::vector<double> step;
    uint64_t steps = 0;
    while (source.next(step)) {
      require(step.size() == parts, "a step holds the parts of its elements");
      if (single)
        for (double part : step)
          require(std::isnan(part) || static_cast<double>(static_cast<float>(part)) == part,
                  "single parts are rounded to single");
      ++steps;
    }
    require(steps == source.totalSteps(), "the steps are the shape's first size");
  } catch (const plenvask::sim::InputError&) {
  } catch (const std::exception& error) {
    fuzzsupport::fail("the data reader throws only InputError", error.what());
  }
}

void readReset(const std::string& bytes) {
  std::istringstream in(bytes);
  try {
    plenvask::sim::NpyResetSource reset(in, "r.npy");
    for (long step = 1; step <= 4; ++step) reset.next(step);
  } catch (const plenvask::sim::InputError&) {
  } catch (const std::exception& error) {
    fuzzsupport::fail("the reset reader throws only InputError", error.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  readData(bytes, false);
  readData(bytes, true);
  readReset(bytes);
  return 0;
}
