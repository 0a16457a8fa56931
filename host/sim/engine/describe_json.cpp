// The block as --describe prints it: sizes vector, ports, work vectors and
// options, as one JSON document.
#include "sim/engine/describe_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "plenvask/frame_data.h"

namespace plenvask::sim {

namespace {

using Json = nlohmann::ordered_json;

// Whole numbers as integers, so that 3 reads 3 and not 3.0.
Json number(double value) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(value)) return nullptr;
  // The bound is 2 to the 53rd, below which a double holds every whole number exactly; it also
  // keeps the cast well inside int64_t. So 3.0 becomes 3, while 0.5 stays a double.
  if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
    return static_cast<int64_t>(value);
  return value;
}

// A template because input and output records are separate types; the frame attribute is passed
// in, as it is read by a different function for the two.
template <class Port>
Json port(const Port& record, const kit::Dims& dims, int32_t frameData) {
  Json json;
  json["width"] = record.width;
  json["dims"] = dims.dims;
  json["dataType"] = record.dataType;
  json["complexSignal"] = record.complexSignal;
  json["frameData"] = frameData;
  json["sampleTime"] = number(record.sampleTime);
  json["offsetTime"] = number(record.offsetTime);
  return json;
}

bool isFlatArray(const Json& json) {
  if (!json.is_array()) return false;
  for (const Json& element : json)
    if (element.is_structured()) return false;
  // An empty array counts as flat, so it is written as [] on one line.
  return true;
}

// Indented by two spaces per level, with arrays of plain values on one line.
void write(const Json& json, size_t depth, std::string& text) {
  // The indent of the children, one level deeper than this value; the closing bracket goes back to
  // 2 * depth. The opening bracket gets no indent, as the caller has already written what precedes
  // it on the line.
  const std::string indent(2 * (depth + 1), ' ');
  if (isFlatArray(json)) {
    text += '[';
    for (size_t i = 0; i < json.size(); ++i) text += (i > 0 ? ", " : "") + json[i].dump();
    text += ']';
  } else if (json.is_array()) {
    // Flat arrays were taken above, so this one has at least one array or object in it.
    text += "[\n";
    for (size_t i = 0; i < json.size(); ++i) {
      text += indent;
      write(json[i], depth + 1, text);
      text += i + 1 < json.size() ? ",\n" : "\n";
    }
    text += std::string(2 * depth, ' ') + ']';
  } else if (json.is_object() && !json.empty()) {
    text += "{\n";
    // Counted by hand because the loop gives keys and values but no position, and the last entry
    // must have no comma.
    size_t i = 0;
    for (const auto& [key, value] : json.items()) {
      // Dumping the key as a JSON string adds the quotes and any escapes.
      text += indent + Json(key).dump() + ": ";
      write(value, depth + 1, text);
      text += ++i < json.size() ? ",\n" : "\n";
    }
    text += std::string(2 * depth, ' ') + '}';
  } else {
    // Plain values and the empty object, which fits on one line as {}.
    text += json.dump();
  }
}

}  // namespace

// Json keeps keys in the order they are first assigned, so the order of the statements here is the
// order of the printed document.
std::string describeJson(const Simulation& simulation) {
  const kit::BlockHost& host = simulation.host();
  const BlockRecord* S = host.record();
  Json json;
  // Made an array before the loop, as are the lists below, so that an empty one prints as [] and
  // not as null.
  json["sizes"] = Json::array();
  for (double value : simulation.sizes()) json["sizes"].push_back(number(value));
  json["inputs"] = Json::array();
  for (int32_t index = 0; index < S->sizes.numInputPorts; ++index) {
    const InputPortRecord& record = S->inputPorts[index];
    json["inputs"].push_back(port(record, host.inputDims(index), inputFrameData(&record)));
  }
  json["outputs"] = Json::array();
  for (int32_t index = 0; index < S->sizes.numOutputPorts; ++index) {
    const OutputPortRecord& record = S->outputPorts[index];
    json["outputs"].push_back(port(record, host.outputDims(index), outputFrameData(&record)));
  }
  json["workVectors"] = Json::array();
  for (int32_t index = 0; index < S->numWorkVectors; ++index) {
    const WorkVectorRecord& record = S->workVectors[index];
    Json vector;
    // A work vector may have no name; a string must not be built from a null pointer, so it
    // becomes null in the document.
    vector["name"] = record.name != nullptr ? Json(record.name) : Json(nullptr);
    vector["width"] = record.width;
    vector["dataType"] = record.dataType;
    json["workVectors"].push_back(vector);
  }
  json["options"] = S->sizes.options;
  std::string text;
  write(json, 0, text);
  return text + "\n";
}

}  // namespace plenvask::sim
