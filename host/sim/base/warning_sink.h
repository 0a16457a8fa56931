// Where the host's warnings go: the simulation's, the block's and its
// profile's checks'. The session gives each its sink.
#ifndef PLENVASK_SIM_BASE_WARNING_SINK_H
#define PLENVASK_SIM_BASE_WARNING_SINK_H

#include <functional>
#include <string>

namespace plenvask::sim {

// Receives each warning with the step (1-based) it came at; 0 outside steps.
using WarningSink = std::function<void(long step, const std::string& text)>;

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_WARNING_SINK_H
