// One proposal a host makes while it settles a block's port attributes, and
// the orders in which a host may make them.
#ifndef PLENVASK_VALIDATE_PROPAGATION_TASK_H
#define PLENVASK_VALIDATE_PROPAGATION_TASK_H

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "sim/engine/port_proposal.h"

namespace plenvask::validate {

// The attributes are the engine's: a task resolves into one of its proposals.
using Attribute = sim::PortAttribute;

struct Task {
  Attribute attribute = Attribute::Dims;
  bool output = false;
  int32_t port = 0;
  // A proposal other than the one the host settles on (refusal proposals);
  // unset, the value comes from the signal (inputs) or the reference run
  // (outputs).
  std::optional<kit::Dims> dims;
  std::optional<int32_t> value;
  std::optional<double> sampleTime;
  // A proposal the block may refuse: its outcome is kept, not required.
  bool probe = false;
};

// "input 0 data type", "output 0 dimensions".
std::string describe(const Task& task);

// Port counts that the orders are built for.
struct PortCounts {
  int32_t inputs = 0, outputs = 0;
};

// Inputs first: frame attributes, dimensions, data types, the data input's
// complexity, sample times; then the outputs' sample times.
std::vector<Task> forwardOrder(PortCounts ports);
// Frame attributes first (they come before any output dimensions), then
// every output attribute, then the inputs'.
std::vector<Task> backwardOrder(PortCounts ports);
// Every proposal of the backward order shuffled, with each frame attribute
// still before the first output dimensions.
std::vector<Task> randomOrder(PortCounts ports, std::mt19937_64& random);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_PROPAGATION_TASK_H
