// A refusal traced to one dialog parameter by asking the block again: the
// block's own check decides, and the host needs to know none of its rules.
#include "sim/engine/refused_param.h"

#include "sim/base/errors.h"

namespace plenvask::sim {

namespace {

// Whether initialising with params fails with exactly message.
bool failsWith(KobEntry entry, const std::string& blockName, SimulationSetup setup,
               std::vector<double> params, const std::string& message) {
  setup.params = std::move(params);
  Simulation probe(entry, blockName, setup, [](long, const std::string&) {});
  try {
    probe.initialise();
  } catch (const SimulationError& error) {
    return message == error.what();
  }
  return false;
}

}  // namespace

std::optional<size_t> refusedParam(KobEntry entry, const std::string& blockName,
                                   const SimulationSetup& setup, const std::string& message) {
  const std::vector<double> defaults(setup.params.size(), 0.0);
  if (failsWith(entry, blockName, setup, defaults, message)) return std::nullopt;
  for (size_t index = 0; index < setup.params.size(); ++index) {
    std::vector<double> alone = defaults;
    alone[index] = setup.params[index];
    if (failsWith(entry, blockName, setup, alone, message)) return index;
  }
  return std::nullopt;
}

}  // namespace plenvask::sim
