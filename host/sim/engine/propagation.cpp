// Propagation in the host's order, and the primitives it is composed of:
// one proposal, the host's defaults for what is left open, the sample-time
// check and the check that everything is settled.
#include <stdexcept>

#include "plenvask/frame_data.h"
#include "plenvask/host_flags.h"
#include "sim/base/errors.h"
#include "sim/base/number_text.h"
#include "sim/engine/simulation.h"

namespace plenvask::sim {

// Settles a block's ports by proposing one attribute at a time and then checks the result. Here a
// proposal is turned into the host call for its attribute and direction; the outcome goes back to
// the caller, and the full pass hands it to check() before going on. Between proposals the host
// fills in what the block left open by writing straight into the port records. The pass ends with
// the block's sample-time call and a comparison of the ports with the setup, so it relies on the
// setup being complete beforehand.
kit::CallOutcome Simulation::propose(const PortProposal& p) {
  const bool out = p.output;
  switch (p.attribute) {
    case PortAttribute::FrameData:
      if (out) throw std::invalid_argument("frame attributes are proposed to inputs only");
      return host_.callWithValue(FLAG_INPUT_FRAME_DATA, p.port, p.value);
    case PortAttribute::Dims:
      // Only a block that has set this port flag is given the full dimensions; any other gets the
      // total width alone.
      if ((host_.record()->sizes.portFlags & PORT_FLAG_DIMS_METHODS) != 0)
        return host_.callWithDims(out ? FLAG_OUTPUT_DIMS : FLAG_INPUT_DIMS, p.port, p.dims);
      return host_.callWithValue(out ? FLAG_OUTPUT_WIDTH : FLAG_INPUT_WIDTH, p.port, p.dims.width);
    case PortAttribute::DataType:
      return host_.callWithValue(out ? FLAG_OUTPUT_DATA_TYPE : FLAG_INPUT_DATA_TYPE, p.port,
                                 p.value);
    case PortAttribute::Complexity:
      return host_.callWithValue(out ? FLAG_OUTPUT_COMPLEXITY : FLAG_INPUT_COMPLEXITY, p.port,
                                 p.value);
    case PortAttribute::SampleTime:
      return host_.callWithSampleTime(out ? FLAG_OUTPUT_SAMPLE_TIME : FLAG_INPUT_SAMPLE_TIME,
                                      p.port, p.sampleTime, p.offsetTime);
  }
  // Reached only by a value outside the enumeration, since each named attribute returns or throws
  // above.
  throw std::invalid_argument("unknown port attribute");
}

// Inputs are left alone here, because propagate() proposes a type to the data input and, where
// there is one, the reset input.
void Simulation::settleOpenDataTypes() {
  const BlockRecord* S = host_.record();
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    if (host_.output(port).dataType == kit::DTYPE_OPEN) host_.output(port).dataType = DTYPE_DOUBLE;
}

// Covers inputs as well as outputs, because the reset input gets no complexity proposal and would
// otherwise stay inherited.
void Simulation::settleOpenComplexity() {
  const BlockRecord* S = host_.record();
  for (int32_t port = 0; port < S->sizes.numInputPorts; ++port)
    if (host_.input(port).complexSignal == CPLX_INHERITED)
      host_.input(port).complexSignal = CPLX_NO;
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    if (host_.output(port).complexSignal == CPLX_INHERITED)
      host_.output(port).complexSignal = CPLX_NO;
}

kit::CallOutcome Simulation::sampleTimeCall() {
  return host_.call(FLAG_CHECK_SAMPLE_TIMES);
}

// The order is frames, dimensions, data types, complexity, sample times. For the first three the
// data input goes before the reset input, so a block can count on knowing the data input's
// attribute when asked about the reset's.
void Simulation::propagate() {
  using enum PortAttribute;
  const bool reset = hasResetInput();
  check(propose({.attribute = FrameData,
                 .port = DATA_PORT,
                 .value = setup_.frames ? FRAMES_YES : FRAMES_NO}));
  if (reset) check(propose({.attribute = FrameData, .port = RESET_PORT, .value = FRAMES_NO}));

  check(propose({.attribute = Dims, .port = DATA_PORT, .dims = setup_.dataDims}));
  // A reset is a single element whatever the shape of the data.
  if (reset) check(propose({.attribute = Dims, .port = RESET_PORT, .dims = kit::Dims::vector(1)}));

  check(propose({.attribute = DataType, .port = DATA_PORT, .value = setup_.dataType}));
  if (reset) check(propose({.attribute = DataType, .port = RESET_PORT, .value = setup_.resetType}));
  // Comes after the type proposals, so that a block can derive its output types from its inputs
  // first; only those still open become double.
  settleOpenDataTypes();

  check(propose(
      {.attribute = Complexity, .port = DATA_PORT, .value = setup_.complex ? CPLX_YES : CPLX_NO}));
  // Must follow the data input's proposal, or an output that takes its complexity from the input
  // would be fixed as real too early.
  settleOpenComplexity();

  proposeSampleTimes();
  // Made once the rates have been proposed, so that the block judges the final ones.
  check(sampleTimeCall());
  checkSettled();
}

void Simulation::proposeSampleTimes() {
  const BlockRecord* S = host_.record();
  // A block whose sample times are not set per port gets no proposal.
  if (S->sizes.numSampleTimes != PORT_BASED_SAMPLE_TIMES) return;
  PortProposal rate{.attribute = PortAttribute::SampleTime,
                    .sampleTime = setup_.sampleTime,
                    .offsetTime = setup_.offsetTime};
  // The proposal's own port field is the loop counter, so one record serves the inputs and then,
  // with output set, the outputs.
  for (rate.port = 0; rate.port < S->sizes.numInputPorts; ++rate.port) check(propose(rate));
  rate.output = true;
  for (rate.port = 0; rate.port < S->sizes.numOutputPorts; ++rate.port)
    if (host_.output(rate.port).sampleTime == INHERITED_ST) check(propose(rate));
}

void Simulation::checkSettled() const {
  const BlockRecord* S = host_.record();
  const InputPortRecord& data = host_.input(DATA_PORT);
  // A block may change a port while it answers, so the data input is compared with the setup
  // again. The shape enters only through its width, not its rows and columns.
  if (data.width != setup_.dataDims.width || data.dataType != setup_.dataType ||
      (data.complexSignal == CPLX_YES) != setup_.complex)
    throw SimulationError("the block settled the data input as " +
                          kit::toString(host_.inputDims(0)) + ", " + dataTypeName(data.dataType) +
                          (data.complexSignal == CPLX_YES ? ", complex" : ", real") +
                          ", which differs from the input given");
  // Starts at the reset port, so the data input's width is not held to 1; further inputs are held
  // to one element just as the reset is.
  for (int32_t port = RESET_PORT; port < S->sizes.numInputPorts; ++port)
    if (host_.input(port).width != 1)
      throw SimulationError(
          "the block settled " +
          (port == RESET_PORT ? std::string("the reset input") : "input " + std::to_string(port)) +
          " with " + std::to_string(host_.input(port).width) + " elements, not 1");
  // A negative width means still open; an output of width 0 passes.
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    if (host_.output(port).width < 0)
      throw SimulationError("the block left the width of output port " + std::to_string(port) +
                            " open");
}

}  // namespace plenvask::sim
