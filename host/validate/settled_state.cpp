// Capturing and comparing the settled attributes of a block.
#include "validate/settled_state.h"

#include <bit>

#include "plenvask/frame_data.h"

namespace plenvask::validate {

namespace {

// Copies the attributes of a block record's ports and work vectors into plain values, and finds
// the first point where two such copies differ. Dimensions and names are copied rather than
// pointed to, so a captured state does not depend on the record afterwards. The comparison goes
// through inputs, outputs, the work vector count and then each work vector, and stops at the first
// mismatch. In each comparison a is the expected side and b the actual one, and messages read "b
// instead of a".
template <class Port>
PortAttributes attributesOf(const Port& port, int32_t frameData) {
  PortAttributes attributes;
  attributes.width = port.width;
  attributes.numDims = port.numDims;
  // A count of zero or below, or a null array, leaves dims empty, while numDims keeps the record's
  // own value.
  if (port.numDims > 0 && port.dims != nullptr)
    attributes.dims.assign(port.dims, port.dims + port.numDims);
  attributes.dataType = port.dataType;
  attributes.complexSignal = port.complexSignal;
  attributes.frameData = frameData;
  attributes.sampleTime = port.sampleTime;
  attributes.offsetTime = port.offsetTime;
  return attributes;
}

// Unlike ==, this tells 0.0 from -0.0, takes two NaNs with the same bits as equal, and allows no
// rounding tolerance.
bool sameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// For messages only, with six decimals: 0.5 reads "0.500000". The comparison itself uses the bits.
std::string number(double value) {
  return std::to_string(value);
}

// The first difference between two ports' attributes, empty when none.
std::string portDifference(const PortAttributes& a, const PortAttributes& b) {
  // Width, numDims and dims are compared together, so a 4 x 3 port differs from a 3 x 4 one
  // although both have width 12.
  if (a.width != b.width || a.numDims != b.numDims || a.dims != b.dims)
    return "dimensions " + describeShape(b.width, b.numDims, b.dims) + " instead of " +
           describeShape(a.width, a.numDims, a.dims);
  if (a.dataType != b.dataType)
    return "data type " + std::to_string(b.dataType) + " instead of " + std::to_string(a.dataType);
  if (a.complexSignal != b.complexSignal)
    return "complexity " + std::to_string(b.complexSignal) + " instead of " +
           std::to_string(a.complexSignal);
  if (a.frameData != b.frameData)
    return "frame attribute " + std::to_string(b.frameData) + " instead of " +
           std::to_string(a.frameData);
  if (!sameBits(a.sampleTime, b.sampleTime) || !sameBits(a.offsetTime, b.offsetTime))
    return "sample time " + number(b.sampleTime) + " offset " + number(b.offsetTime) +
           " instead of " + number(a.sampleTime) + " offset " + number(a.offsetTime);
  return {};
}

std::string portsDifference(const char* side, const std::vector<PortAttributes>& a,
                            const std::vector<PortAttributes>& b) {
  // The counts have to agree before the loop, which indexes both lists by the same port number.
  if (a.size() != b.size())
    return std::to_string(b.size()) + " " + side + " ports instead of " + std::to_string(a.size());
  for (size_t port = 0; port < a.size(); ++port) {
    const std::string difference = portDifference(a[port], b[port]);
    if (!difference.empty())
      return std::string(side) + " " + std::to_string(port) + ": " + difference;
  }
  return {};
}

}  // namespace

SettledState captureSettled(const BlockRecord* S) {
  SettledState state;
  for (int32_t port = 0; port < S->sizes.numInputPorts; ++port)
    state.inputs.push_back(attributesOf(S->inputPorts[port], inputFrameData(&S->inputPorts[port])));
  for (int32_t port = 0; port < S->sizes.numOutputPorts; ++port)
    state.outputs.push_back(
        attributesOf(S->outputPorts[port], outputFrameData(&S->outputPorts[port])));
  state.numWorkVectors = S->numWorkVectors;
  for (int32_t index = 0; index < S->numWorkVectors && S->workVectors != nullptr; ++index) {
    const WorkVectorRecord& vector = S->workVectors[index];
    // A null name becomes an empty string, since a std::string must not be built from a null
    // pointer.
    state.workVectors.push_back({vector.width, vector.dataType, vector.complexSignal,
                                 vector.name != nullptr ? vector.name : ""});
  }
  return state;
}

// The order of the arguments matters: swapping them gives the same verdict, but a message with the
// two sides exchanged.
std::string firstDifference(const SettledState& expected, const SettledState& actual) {
  std::string difference = portsDifference("input", expected.inputs, actual.inputs);
  if (difference.empty()) difference = portsDifference("output", expected.outputs, actual.outputs);
  if (!difference.empty()) return difference;
  if (expected.numWorkVectors != actual.numWorkVectors)
    return std::to_string(actual.numWorkVectors) + " work vectors instead of " +
           std::to_string(expected.numWorkVectors);
  for (size_t index = 0; index < expected.workVectors.size(); ++index) {
    const WorkVectorAttributes& a = expected.workVectors[index];
    const WorkVectorAttributes& b = actual.workVectors[index];
    if (a.width != b.width || a.dataType != b.dataType || a.complexSignal != b.complexSignal ||
        a.name != b.name)
      return "work vector " + std::to_string(index) + ": '" + b.name + "' width " +
             std::to_string(b.width) + " type " + std::to_string(b.dataType) + " instead of '" +
             a.name + "' width " + std::to_string(a.width) + " type " + std::to_string(a.dataType);
  }
  return {};
}

std::string describeShape(int32_t width, int32_t numDims, const std::vector<int32_t>& dims) {
  std::string text = "width " + std::to_string(width) + ", dims [";
  for (size_t i = 0; i < dims.size(); ++i) text += (i > 0 ? " x " : "") + std::to_string(dims[i]);
  // Shown only when the count and the list disagree: width -1, numDims -1 and no dims give "width
  // -1, dims [] (numDims -1)".
  if (numDims != static_cast<int32_t>(dims.size()))
    text += "] (numDims " + std::to_string(numDims) + ")";
  else
    text += "]";
  return text;
}

}  // namespace plenvask::validate
