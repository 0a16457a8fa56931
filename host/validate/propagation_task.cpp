// The orders in which the checks settle a block's attributes.
#include "validate/propagation_task.h"

#include <algorithm>

namespace plenvask::validate {

namespace {

// Builds lists of proposals from nothing but the port counts. The forward and backward orders are
// fixed sequences put together attribute by attribute, and the random order is a shuffled backward
// order, repaired so that frame attributes still precede the first output dimensions. The tasks
// made here carry no value of their own and are no probes.
constexpr int32_t DATA_INPUT = 0;

const char* attributeName(Attribute attribute) {
  switch (attribute) {
    case Attribute::FrameData:
      return "frame attribute";
    case Attribute::Dims:
      return "dimensions";
    case Attribute::DataType:
      return "data type";
    case Attribute::Complexity:
      return "complexity";
    case Attribute::SampleTime:
      return "sample time";
  }
  return "attribute";
}

// Adds one task per input port in port order, but for complexity only that of input 0.
void addInputs(std::vector<Task>& order, PortCounts ports, Attribute attribute) {
  for (int32_t port = 0; port < ports.inputs; ++port)
    if (attribute != Attribute::Complexity || port == DATA_INPUT)
      order.push_back({attribute, false, port, {}, {}, {}, false});
}

void addOutputs(std::vector<Task>& order, PortCounts ports, Attribute attribute) {
  for (int32_t port = 0; port < ports.outputs; ++port)
    order.push_back({attribute, true, port, {}, {}, {}, false});
}

bool isOutputDims(const Task& task) {
  return task.output && task.attribute == Attribute::Dims;
}

}  // namespace

std::string describe(const Task& task) {
  return std::string(task.output ? "output " : "input ") + std::to_string(task.port) + " " +
         attributeName(task.attribute);
}

// Proposes nothing but sample times for the outputs. Two inputs and one output give 2 + 2 + 2 + 1
// + 2 input tasks and 1 output task, 10 in all.
std::vector<Task> forwardOrder(PortCounts ports) {
  std::vector<Task> order;
  for (Attribute attribute : {Attribute::FrameData, Attribute::Dims, Attribute::DataType,
                              Attribute::Complexity, Attribute::SampleTime})
    addInputs(order, ports, attribute);
  addOutputs(order, ports, Attribute::SampleTime);
  return order;
}

std::vector<Task> backwardOrder(PortCounts ports) {
  std::vector<Task> order;
  addInputs(order, ports, Attribute::FrameData);
  for (Attribute attribute :
       {Attribute::Dims, Attribute::DataType, Attribute::Complexity, Attribute::SampleTime})
    addOutputs(order, ports, attribute);
  for (Attribute attribute :
       {Attribute::Dims, Attribute::DataType, Attribute::Complexity, Attribute::SampleTime})
    addInputs(order, ports, attribute);
  return order;
}

std::vector<Task> randomOrder(PortCounts ports, std::mt19937_64& random) {
  std::vector<Task> order = backwardOrder(ports);
  std::shuffle(order.begin(), order.end(), random);
  // Frame attributes found after the first output dimensions move to a
  // random place before them.
  for (;;) {
    // Without output dimensions both searches give end(), and the shuffled order is returned as it
    // is. Otherwise each round moves one late frame attribute forward, so the loop ends.
    const auto firstDims = std::find_if(order.begin(), order.end(), isOutputDims);
    const auto lateFrame = std::find_if(firstDims, order.end(), [](const Task& task) {
      return task.attribute == Attribute::FrameData;
    });
    if (lateFrame == order.end()) return order;
    // Copied, and limit computed, before the erase and insert below invalidate the iterators.
    const Task frame = *lateFrame;
    const auto limit = static_cast<size_t>(firstDims - order.begin());
    order.erase(lateFrame);
    // Both ends are included: with the first output dimensions at index 2 the frame attribute
    // lands at 0, 1 or 2, and index 2 still pushes the dimensions behind it.
    std::uniform_int_distribution<size_t> place(0, limit);
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(place(random)), frame);
  }
}

}  // namespace plenvask::validate
