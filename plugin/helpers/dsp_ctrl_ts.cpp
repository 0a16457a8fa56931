// Port-based sample times: a proposal is stored on its port and handed on to
// the ports that still inherit; the set-up check compares every output, and
// the control inputs, with the signal input (input port 0).
#include "helpers/dsp_ctrl_ts.h"

#include <cmath>

#include "glue/error_report.h"
#include "plenvask/host_constants.h"

namespace {

// NaN counts as inherited: a port whose time is not a number has none yet.
bool isInheritedSampleTime(double sampleTime) {
  return sampleTime == INHERITED_ST || std::isnan(sampleTime);
}

// Two times differ only when both are numbers; a NaN on either side matches.
bool areIdenticalTimes(double a, double b) {
  return std::isnan(a) || std::isnan(b) || a == b;
}

// Strictly above zero; neither 0.0 nor NaN is positive.
bool isPositiveSampleTime(double sampleTime) {
  return sampleTime > 0.0;
}

int32_t numInputPorts(const BlockRecord* S) {
  return S->sizes.numInputPorts;
}
int32_t numOutputPorts(const BlockRecord* S) {
  return S->sizes.numOutputPorts;
}

// A port index the host should never send; refused rather than used to
// reach past the port records.
bool isPortIndexInRange(const BlockRecord* S, PortSide side, int32_t port) {
  const int32_t count = side == PortSide::Input ? numInputPorts(S) : numOutputPorts(S);
  return port >= 0 && port < count;
}

constexpr const char* PORT_INDEX_OUT_OF_RANGE = "Port index out of range in 'dsp_ctrl_ts'.";

void setInputPortRate(BlockRecord* S, int32_t port, double sampleTime, double offsetTime) {
  S->inputPorts[port].sampleTime = sampleTime;
  S->inputPorts[port].offsetTime = offsetTime;
}

void setOutputPortRate(BlockRecord* S, int32_t port, double sampleTime, double offsetTime) {
  S->outputPorts[port].sampleTime = sampleTime;
  S->outputPorts[port].offsetTime = offsetTime;
}

// The output-side rule of setRates: the given output's rate goes to every
// inherited output and to the signal input, never to a control input.
void setRatesFromOutput(BlockRecord* S, int32_t port) {
  const OutputPortRecord& output = S->outputPorts[port];
  if (isInheritedSampleTime(output.sampleTime))
    return setErrorMessage(S, "setRates: Given output port must have a non-inherited sample time.");
  const double sampleTime = output.sampleTime;
  const double offsetTime = output.offsetTime;
  setInheritedOutputRates(S, sampleTime, offsetTime);
  setInputPortRate(S, 0, sampleTime, offsetTime);
}

// The input-side rule of setRates: only the signal input passes its rate on.
void setRatesFromInput(BlockRecord* S, int32_t port) {
  const InputPortRecord& input = S->inputPorts[port];
  if (isInheritedSampleTime(input.sampleTime))
    return setErrorMessage(S, "setRates: Given input port must have a non-inherited sample time.");
  if (port != 0) return setErrorMessage(S, "setRates: May only be called for input port 0.");
  setInheritedOutputRates(S, input.sampleTime, input.offsetTime);
}

bool hasRate(double sampleTime, double offsetTime, double refSampleTime, double refOffsetTime) {
  return areIdenticalTimes(sampleTime, refSampleTime) &&
         areIdenticalTimes(offsetTime, refOffsetTime);
}

}  // namespace

void mdlSetInputPortSampleTime(BlockRecord* S, int32_t port, double sampleTime, double offsetTime) {
  setPortSampleTime(S, PortSide::Input, port, sampleTime, offsetTime);
}

void mdlSetOutputPortSampleTime(BlockRecord* S, int32_t port, double sampleTime,
                                double offsetTime) {
  setPortSampleTime(S, PortSide::Output, port, sampleTime, offsetTime);
}

void setPortSampleTime(BlockRecord* S, PortSide side, int32_t port, double sampleTime,
                       double offsetTime) {
  if (S->sizes.numSampleTimes != PORT_BASED_SAMPLE_TIMES)
    return setErrorMessage(S,
                           "S-Function must use PORT_BASED_SAMPLE_TIMES in order to be able to "
                           "include dsp_ctrl_ts.");
  if (numInputPorts(S) < 1)
    return setErrorMessage(S, "Must have at least 1 input port to use 'dsp_ctrl_ts'.");
  if (numOutputPorts(S) < 1)
    return setErrorMessage(S, "Must have at least 1 output port to use 'dsp_ctrl_ts'.");
  if (!isPortIndexInRange(S, side, port)) return setErrorMessage(S, PORT_INDEX_OUT_OF_RANGE);

  // Stored before any check of the value, so a refused proposal stays on its port.
  if (side == PortSide::Input) {
    setInputPortRate(S, port, sampleTime, offsetTime);
  } else {
    setOutputPortRate(S, port, sampleTime, offsetTime);
  }

  if (numInputPorts(S) == 1) return setInheritedOutputRates(S, sampleTime, offsetTime);
  // A control input's rate stays on that input.
  if (side == PortSide::Output || port == 0) setRates(S, side, port);
}

void setRates(BlockRecord* S, PortSide side, int32_t port) {
  if (!isPortIndexInRange(S, side, port)) return setErrorMessage(S, PORT_INDEX_OUT_OF_RANGE);
  if (side == PortSide::Output) return setRatesFromOutput(S, port);
  setRatesFromInput(S, port);
}

void setInheritedOutputRates(BlockRecord* S, double sampleTime, double offsetTime) {
  for (int32_t port = 0; port < numOutputPorts(S); ++port) {
    if (isInheritedSampleTime(S->outputPorts[port].sampleTime))
      setOutputPortRate(S, port, sampleTime, offsetTime);
  }
}

void mdlSetUpSampleTimes(BlockRecord* S) {
  if (numInputPorts(S) < 1) return;
  const double refSampleTime = S->inputPorts[0].sampleTime;
  const double refOffsetTime = S->inputPorts[0].offsetTime;

  for (int32_t port = 0; port < numOutputPorts(S); ++port) {
    const OutputPortRecord& output = S->outputPorts[port];
    if (!hasRate(output.sampleTime, output.offsetTime, refSampleTime, refOffsetTime))
      return setErrorMessage(
          S, "Sample time of first input port and all output ports must be identical.");
  }

  // Control inputs are compared only once every input has a positive rate.
  if (!allInputSampleTimesPositive(S)) return;
  for (int32_t port = 1; port < numInputPorts(S); ++port) {
    const InputPortRecord& input = S->inputPorts[port];
    if (!hasRate(input.sampleTime, input.offsetTime, refSampleTime, refOffsetTime))
      return setErrorMessage(S,
                             "Sample time of control inputs (input port 2 and higher) must be "
                             "identical to the sample time of the signal input (port 1).");
  }
}

bool allInputSampleTimesPositive(const BlockRecord* S) {
  for (int32_t port = 0; port < numInputPorts(S); ++port) {
    if (!isPositiveSampleTime(S->inputPorts[port].sampleTime)) return false;
  }
  return true;
}
