// Host order: the block run as plenvask-sim runs it, on the simulation
// host's own sequence: every flag the host sends, in its order, the call of
// --codegen included. The other checks call a method only where the block
// filled its slot; a host calls them all.
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/call_watch.h"
#include "kit/flag_methods.h"
#include "sim/base/errors.h"
#include "sim/engine/simulation.h"
#include "validate/block_instance.h"
#include "validate/checks.h"

namespace plenvask::validate {

namespace {

// The flags of the calls made, a run of one flag as one entry and its length.
class FlagLog : public kit::CallWatch {
 public:
  FlagLog() { runs_.reserve(64); }
  void before(double flag) noexcept override {
    if (!runs_.empty() && runs_.back().first == flag) {
      ++runs_.back().second;
      return;
    }
    try {
      runs_.emplace_back(flag, 1);
    } catch (...) {
    }
  }
  void after(double) noexcept override {}

  // "0, 128, 126, 104 x 32, 107".
  std::string text() const {
    std::string text;
    for (const auto& [flag, count] : runs_) {
      if (!text.empty()) text += ", ";
      text += std::to_string(static_cast<int32_t>(flag));
      if (count > 1) text += " x " + std::to_string(count);
    }
    return text;
  }

 private:
  std::vector<std::pair<double, long>> runs_;
};

// What the host says, naming the call when the block's own text does not.
std::string stopText(const kit::BlockHost& host, const std::string& what) {
  const auto flag = static_cast<int32_t>(host.lastFlag());
  const char* method = kit::flagMethod(flag);
  if (kit::flagSlotEmpty(*host.record(), flag) || method == nullptr) return what;
  return "flag " + std::to_string(flag) + " (" + method + "): " + what;
}

}  // namespace

CheckResult checkHostOrder(const CheckContext& context) {
  const SignalSetup& signal = context.signal;
  sim::Simulation simulation(context.entry, context.blockName,
                             simulationSetup(context.params, context.signal),
                             [](long, const std::string&) {});
  FlagLog log;
  simulation.host().setCallWatch(&log);
  try {
    simulation.initialise();
    simulation.propagate();
    std::ostringstream codegen;
    simulation.writeCodegen(codegen);
    simulation.declareWork();
    simulation.start();
    for (size_t step = 0; step < signal.steps.size(); ++step)
      simulation.compute(signal.steps[step], step < signal.resets.size() ? signal.resets[step] : 0);
    simulation.finish();
  } catch (const sim::SimulationError& error) {
    return failed("plenvask-sim stops: " + stopText(simulation.host(), error.what()));
  }
  return passed("plenvask-sim's calls with --codegen, flags " + log.text());
}

}  // namespace plenvask::validate
