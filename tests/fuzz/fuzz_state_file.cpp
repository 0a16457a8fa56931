// Fuzz target: the state file's reader, and a run that continues what it
// read. The first byte chooses how the rest is taken: even, as a whole file;
// odd, as a body that is given a right header and checksum (as anyone can
// give one: the format is documented), so that every field's check is
// reached. The reader either refuses with an InputError or gives a state
// whose shapes, types and work vectors are ones a run can have and that
// reads back as it writes; the front ends' checks of a continued run then
// refuse it or let melquarvent continue it, each step counted from the
// saved one, without a signed overflow anywhere.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/run/resume_settings.h"
#include "sim/run/session.h"
#include "sim/state/state_file.h"
#include "state_checksum.h"

namespace {

using fuzzsupport::require;
namespace sim = plenvask::sim;

// The widest data input a continued run is tried with: its ports stay small.
constexpr int32_t WIDEST_RUN = 4096;
constexpr long RUN_STEPS = 2;

// The body with the header and checksum of format version 1.
std::string framed(const std::string& body) {
  std::string file = "PLVSTATE";
  const uint32_t version = 1;
  const uint64_t length = body.size();
  file.append(reinterpret_cast<const char*>(&version), 4);
  file.append(reinterpret_cast<const char*>(&length), 8);
  file += body;
  const uint32_t crc = testsupport::stateChecksum(file);
  file.append(reinterpret_cast<const char*>(&crc), 4);
  return file;
}

void requireShape(const plenvask::kit::Dims& dims) {
  int64_t product = 1;
  for (int32_t size : dims.dims) {
    require(size >= 1, "a shape's sizes are at least 1");
    product *= size;
  }
  require((dims.numDims == 1 || dims.numDims == 2) &&
              dims.dims.size() == static_cast<size_t>(dims.numDims) && product == dims.width,
          "a shape's width is the product of its one or two sizes");
}

void requireReadable(const sim::SavedState& state) {
  requireShape(state.dataDims);
  requireShape(state.outputDims);
  require(state.dataType >= 0 && state.dataType <= DTYPE_LAST && state.resetType >= 0 &&
              state.resetType <= DTYPE_LAST,
          "the ports' types are the host's");
  require(state.steps >= 0, "the step count is not negative");
  for (const sim::SavedWorkVector& vector : state.work)
    require(vector.width >= 0 &&
                vector.data.size() == static_cast<size_t>(vector.width) *
                                          plenvask::kit::dataTypeSize(vector.dataType) *
                                          (vector.complex ? 2 : 1),
            "a work vector holds its width's bytes");
  const std::string once = sim::encodeState(state);
  require(sim::encodeState(sim::decodeState(once, "s")) == once, "a state reads back as it writes");
}

// RUN_STEPS steps of zeros.
class ZeroFeed : public sim::StepFeed {
 public:
  bool fill(long, const sim::PortSignal&, const sim::PortSignal&) override {
    return filled_++ < RUN_STEPS;
  }
  bool more() override { return filled_ < RUN_STEPS; }

 private:
  long filled_ = 0;
};

class NoSink : public sim::StepSink {
 public:
  void take(long, const sim::PortSignal&) override {}
};

// The session plenvask-sim sets up for a continued run without options.
void continueRun(const sim::SavedState& state) {
  sim::SessionSetup setup;
  setup.blockPath = MELQUARVENT_MODULE_PATH;
  for (double value : state.params) setup.params.push_back({value, ""});
  setup.feed = {state.dataDims,  state.frames,     state.complex,   state.dataType,
                state.resetType, state.sampleTime, state.offsetTime};
  setup.accuracyCheck = state.accuracyCheck;
  sim::Session session(std::move(setup), [](long, const std::string&) {});
  session.initialise();
  session.propagate();
  session.declareWork();
  ZeroFeed feed;
  session.start(&feed);
  session.restoreState(state, "s");
  NoSink sink;
  long made = 0;
  try {
    made = session.run(feed, sink, {});
  } catch (const sim::InputError&) {
    require(session.steps() == sim::LAST_STEP && feed.more(),
            "a run is refused only at the last step it counts, with a step to come");
    made = session.steps() - state.steps;
  }
  require(session.steps() == state.steps + made && made <= RUN_STEPS,
          "the steps are counted on from the saved ones");
  session.finish(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Keeps the block loaded from one input to the next.
  static void* const pinned = dlopen(MELQUARVENT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  require(pinned != nullptr, "the block loads");
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = (data[0] & 1) != 0 ? framed(rest) : rest;
  sim::SavedState state;
  try {
    state = sim::decodeState(file, "s");
  } catch (const sim::InputError&) {
    return 0;
  } catch (const std::exception& error) {
    fuzzsupport::fail("the reader throws only InputError", error.what());
  }
  requireReadable(state);
  if (state.dataDims.width > WIDEST_RUN || state.outputDims.width > WIDEST_RUN) return 0;
  try {
    sim::checkResumedState(state, "s", MELQUARVENT_MODULE_PATH);
    continueRun(state);
  } catch (const sim::InputError&) {
  } catch (const sim::UsageError&) {
  } catch (const sim::SimulationError&) {
  } catch (const std::exception& error) {
    fuzzsupport::fail("a continued run fails only as a run can", error.what());
  }
  return 0;
}
