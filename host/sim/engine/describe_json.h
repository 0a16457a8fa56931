// The block as the host sees it once its ports and work are declared, as JSON.
#ifndef PLENVASK_SIM_ENGINE_DESCRIBE_JSON_H
#define PLENVASK_SIM_ENGINE_DESCRIBE_JSON_H

#include <string>

#include "sim/engine/simulation.h"

namespace plenvask::sim {

// An object with sizes (the sizes vector), inputs and outputs (width, dims,
// dataType, complexSignal, frameData, sampleTime, offsetTime of each port),
// workVectors (name, width, dataType) and options; indented by two spaces,
// arrays of numbers on one line, ending in a newline. Non-finite times are
// written as null.
std::string describeJson(const Simulation& simulation);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_ENGINE_DESCRIBE_JSON_H
