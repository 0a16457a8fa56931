// Which dialog parameter a block refused, so that the message can name the
// option that gave it.
#ifndef PLENVASK_SIM_ENGINE_REFUSED_PARAM_H
#define PLENVASK_SIM_ENGINE_REFUSED_PARAM_H

#include <optional>
#include <string>

#include "sim/engine/simulation.h"

namespace plenvask::sim {

// The index of the parameter of setup that alone, among the defaults (all
// 0), makes the initialisation call fail with message; none when the
// defaults themselves fail that way (the message is not about a parameter)
// or no single parameter does.
std::optional<size_t> refusedParam(KobEntry entry, const std::string& blockName,
                                   const SimulationSetup& setup, const std::string& message);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_ENGINE_REFUSED_PARAM_H
