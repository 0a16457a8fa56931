// One proposal the host makes while it settles a block's ports: one
// attribute of one port, with the value proposed.
#ifndef PLENVASK_SIM_ENGINE_PORT_PROPOSAL_H
#define PLENVASK_SIM_ENGINE_PORT_PROPOSAL_H

#include <cstdint>

#include "kit/block_host.h"

namespace plenvask::sim {

// Frame attributes are proposed to inputs only.
enum class PortAttribute { FrameData, Dims, DataType, Complexity, SampleTime };

struct PortProposal {
  PortAttribute attribute = PortAttribute::Dims;
  bool output = false;
  int32_t port = 0;
  kit::Dims dims{};                           // Dims
  int32_t value = 0;                          // FrameData, DataType, Complexity
  double sampleTime = 1.0, offsetTime = 0.0;  // SampleTime
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_ENGINE_PORT_PROPOSAL_H
