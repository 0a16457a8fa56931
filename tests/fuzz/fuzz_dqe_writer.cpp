// Fuzz target: the code-generation record writer. Random settings, given
// singly or as a section, with host writer services that answer random
// results; every outcome is checked against a model of the writer's rules:
// the result code, the stored message, and exactly what reached the host.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "glue/dqe_writer.h"
#include "plenvask/block_record.h"
#include "plenvask/host_constants.h"

namespace {

using fuzzsupport::Input;
using fuzzsupport::require;

constexpr const char* PAIR_KIND = "Invalid SSWRITE_VALUE_type passed to ssWriteDQENameValuePair";
constexpr const char* PAIR_NAME = "Invalid name passed to ssWriteDQENameValuePair";
constexpr const char* PAIR_SHAPE =
    "Invalid number of rows or columns passed to ssWriteDQENameValuePair";
constexpr const char* PAIR_VALUE = "Invalid value (NULL) passed to ssWriteDQENameValuePair";
constexpr const char* SECTION_KIND = "Invalid SSWRITE_VALUE_type passed to ssWriteDQEParamSettings";
constexpr const char* OPEN = "SFcnParamSettings {";
constexpr const char* CLOSE = "}";
constexpr const char* EARLIER = "an earlier failure";

constexpr int MAX_SECTION_SETTINGS = 3;
constexpr size_t MAX_HOST_CALLS = 16;

// What the host's services received, copied during the call.
struct HostCall {
  bool text = false;  // hostWriteText, else hostWriteNameValue
  const char* name = nullptr;
  int32_t kind = 0;
  const void* value = nullptr;
  int32_t dataTypeWord = 0, rows = 0, cols = 0;
  uint64_t numberBits = 0;  // kind 3: the double the value pointed to
  SplitValue split{};       // kinds 9, 10: the parts the value pointed to
  bool splitPresent = false;
};

struct Host {
  void* context = this;
  std::vector<int32_t> results;  // answers, one per call; 1 once they run out
  size_t next = 0;
  std::vector<HostCall> calls;

  int32_t answer() { return next < results.size() ? results[next++] : 1; }
};

int32_t writeText(void* context, const char* text) {
  Host* host = static_cast<Host*>(context);
  HostCall call;
  call.text = true;
  call.name = text;
  host->calls.push_back(call);
  return host->answer();
}

bool isSplit(int32_t kind) {
  return kind == SSWRITE_VALUE_SPLIT_VECTOR || kind == SSWRITE_VALUE_SPLIT_MATRIX;
}
bool isMatrix(int32_t kind) {
  return kind == SSWRITE_VALUE_DOUBLE_MATRIX || kind == SSWRITE_VALUE_TYPED_MATRIX ||
         kind == SSWRITE_VALUE_SPLIT_MATRIX;
}
bool isValidKind(int32_t kind) {
  return kind >= SSWRITE_VALUE_TEXT && kind <= SSWRITE_VALUE_SPLIT_MATRIX;
}

int32_t writeNameValue(void* context, int32_t kind, const char* name, const void* value,
                       int32_t dataTypeWord, int32_t rows, int32_t cols) {
  Host* host = static_cast<Host*>(context);
  HostCall call{false, name, kind, value, dataTypeWord, rows, cols};
  // The writer only calls with a value it checked: a double for kind 3, a
  // split value with its real parts for kinds 9 and 10 (unless empty).
  if (kind == SSWRITE_VALUE_DOUBLE && value != nullptr)
    call.numberBits = fuzzsupport::bitsOf(*static_cast<const double*>(value));
  if (isSplit(kind) && value != nullptr && rows != 0) {
    call.split = *static_cast<const SplitValue*>(value);
    call.splitPresent = true;
  }
  host->calls.push_back(call);
  return host->answer();
}

// One setting as the fuzzer chose it, before it is passed either way.
struct Setting {
  int32_t kind = 0;
  const char* name = nullptr;
  const void* value = nullptr;  // the pair's value (a SplitValue for kinds 9, 10)
  double number = 0.0;          // kind 3 in a section
  SplitValue split{};           // kinds 9, 10: the parts
  int32_t dataTypeWord = 0, rows = 1, cols = 1;
};

// Storage the settings point into: large enough for any element the host
// might read, though the model's host never reads beyond what it copies.
alignas(16) const double VALUE_STORAGE[4] = {2.5, -0.0, 0x1.0p-1074, 7.0};
alignas(16) const double IMAG_STORAGE[4] = {-1.0, 1.0, 0.5, 3.0};
const char* const NAMES[] = {nullptr, "", "Fcn", "isRunning", "x", " "};
const int32_t KINDS_OUT_OF_RANGE[] = {-1, 11, 12, -2147483647 - 1, 2147483647, 100};

Setting drawSetting(Input& in, SplitValue& pairSplit) {
  Setting s;
  s.kind = in.range<int>(0, 7) == 0 ? in.pick(KINDS_OUT_OF_RANGE) : in.range<int32_t>(0, 10);
  s.name = in.pick(NAMES);
  s.dataTypeWord =
      in.flag() ? in.edgyInt32() : (in.range<int32_t>(0, 8) | (in.flag() ? COMPLEX_TYPE_BIT : 0));
  s.rows = in.flag() ? in.range<int32_t>(0, 4) : in.edgyInt32();
  s.cols = in.flag() ? in.range<int32_t>(0, 4) : in.edgyInt32();
  s.number = in.edgyDouble();
  s.split.realParts = in.range<int>(0, 3) == 0 ? nullptr : VALUE_STORAGE;
  s.split.imagParts = in.range<int>(0, 3) == 0 ? nullptr : IMAG_STORAGE;
  const bool nullValue = in.range<int>(0, 3) == 0;
  pairSplit = s.split;
  if (isSplit(s.kind))
    s.value = nullValue ? nullptr : &pairSplit;
  else
    s.value = nullValue ? nullptr : VALUE_STORAGE;
  return s;
}

// The call the host should see for a valid setting, and whether the writer
// refuses it first (with which message).
struct Expectation {
  const char* refusal = nullptr;
  HostCall call;
};

Expectation expectPair(const Setting& s, const SplitValue* split) {
  Expectation e;
  e.call.kind = s.kind;
  e.call.name = s.name;
  e.call.value = s.value;
  e.call.dataTypeWord = s.dataTypeWord;
  e.call.rows = s.rows;
  e.call.cols = s.cols;
  if (s.name == nullptr || s.name[0] == '\0') {
    e.refusal = PAIR_NAME;
    return e;
  }
  if (s.rows < 0 || s.cols < 0 || (isMatrix(s.kind) && (s.rows == 0) != (s.cols == 0))) {
    e.refusal = PAIR_SHAPE;
    return e;
  }
  if (s.rows != 0) {
    bool present = s.value != nullptr;
    if (isSplit(s.kind))
      present = split != nullptr && split->realParts != nullptr &&
                ((s.dataTypeWord & COMPLEX_TYPE_BIT) == 0 || split->imagParts != nullptr);
    if (!present) e.refusal = PAIR_VALUE;
  }
  return e;
}

// The setting's arguments as ssWriteDQENameValuePair takes them: shape fields
// that the kind does not take are the defaults.
Setting asPair(Setting s) {
  switch (s.kind) {
    case SSWRITE_VALUE_TEXT:
    case SSWRITE_VALUE_TEXT_ALT:
      s.dataTypeWord = 0;
      s.rows = s.cols = 1;
      break;
    case SSWRITE_VALUE_LIST:
      s.dataTypeWord = 0;
      s.cols = 1;
      break;
    case SSWRITE_VALUE_DOUBLE:
    case SSWRITE_VALUE_TYPED:
      s.rows = s.cols = 1;
      break;
    case SSWRITE_VALUE_DOUBLE_VECTOR:
    case SSWRITE_VALUE_TYPED_VECTOR:
    case SSWRITE_VALUE_SPLIT_VECTOR:
      s.cols = 1;
      break;
    default:
      break;
  }
  return s;
}

// The same setting as one entry of a section: kinds 0 to 5 carry word 0, and
// kind 3's double always has an address (the writer's copy).
Setting asSectionSetting(Setting s) {
  s = asPair(s);
  if (s.kind <= SSWRITE_VALUE_DOUBLE_MATRIX) s.dataTypeWord = 0;
  if (s.kind == SSWRITE_VALUE_DOUBLE) s.value = &s.number;
  return s;
}

int32_t callPair(BlockRecord* S, const Setting& s) {
  switch (s.kind) {
    case SSWRITE_VALUE_TEXT:
    case SSWRITE_VALUE_TEXT_ALT:
      return ssWriteDQENameValuePair(S, s.kind, s.name, s.value);
    case SSWRITE_VALUE_LIST:
      return ssWriteDQENameValuePair(S, s.kind, s.name, s.value, s.rows);
    case SSWRITE_VALUE_DOUBLE:
    case SSWRITE_VALUE_TYPED:
      return ssWriteDQENameValuePair(S, s.kind, s.name, s.value, s.dataTypeWord);
    case SSWRITE_VALUE_DOUBLE_VECTOR:
    case SSWRITE_VALUE_TYPED_VECTOR:
    case SSWRITE_VALUE_SPLIT_VECTOR:
      return ssWriteDQENameValuePair(S, s.kind, s.name, s.value, s.dataTypeWord, s.rows);
    case SSWRITE_VALUE_DOUBLE_MATRIX:
    case SSWRITE_VALUE_TYPED_MATRIX:
    case SSWRITE_VALUE_SPLIT_MATRIX:
      return ssWriteDQENameValuePair(S, s.kind, s.name, s.value, s.dataTypeWord, s.rows, s.cols);
    default:
      return ssWriteDQENameValuePair(S, s.kind, s.name, s.value);
  }
}

// Builds the section's variadic argument list setting by setting: each kind
// appends its own argument types, so the list is formed at compile time for
// every sequence of up to MAX_SECTION_SETTINGS argument shapes.
template <int Depth, class... Args>
int32_t callSection(BlockRecord* S, int32_t count, const Setting* s, int left, Args... args) {
  if constexpr (Depth == 0) {
    return ssWriteDQEParamSettings(S, count, args...);
  } else {
    if (left == 0) return ssWriteDQEParamSettings(S, count, args...);
    const auto next = [&](auto... more) {
      return callSection<Depth - 1>(S, count, s + 1, left - 1, args..., s->kind, s->name, more...);
    };
    switch (s->kind) {
      case SSWRITE_VALUE_TEXT:
      case SSWRITE_VALUE_TEXT_ALT:
        return next(s->value);
      case SSWRITE_VALUE_LIST:
      case SSWRITE_VALUE_DOUBLE_VECTOR:
        return next(s->value, s->rows);
      case SSWRITE_VALUE_DOUBLE:
        return next(s->number);
      case SSWRITE_VALUE_DOUBLE_MATRIX:
        return next(s->value, s->rows, s->cols);
      case SSWRITE_VALUE_TYPED:
        return next(s->value, s->dataTypeWord);
      case SSWRITE_VALUE_TYPED_VECTOR:
        return next(s->value, s->rows, s->dataTypeWord);
      case SSWRITE_VALUE_TYPED_MATRIX:
        return next(s->value, s->rows, s->cols, s->dataTypeWord);
      case SSWRITE_VALUE_SPLIT_VECTOR:
        return next(s->split.realParts, s->split.imagParts, s->rows, s->dataTypeWord);
      case SSWRITE_VALUE_SPLIT_MATRIX:
        return next(s->split.realParts, s->split.imagParts, s->rows, s->cols, s->dataTypeWord);
      default:  // an invalid kind ends the walk: nothing after it is read
        return ssWriteDQEParamSettings(S, count, args..., s->kind);
    }
  }
}

std::string describe(const HostCall& call) {
  if (call.text) return "text \"" + fuzzsupport::textOr(call.name) + "\"";
  return "pair kind " + std::to_string(call.kind) + " name \"" + fuzzsupport::textOr(call.name) +
         "\" word " + std::to_string(call.dataTypeWord) + " shape " + std::to_string(call.rows) +
         " x " + std::to_string(call.cols);
}

void requireSameCall(const HostCall& got, const HostCall& want, bool section) {
  const std::string detail = "got " + describe(got) + ", want " + describe(want);
  require(got.text == want.text, "host service", detail);
  if (got.text) {
    require(fuzzsupport::sameText(got.name, want.name), "section text", detail);
    return;
  }
  require(got.kind == want.kind && got.name == want.name && got.dataTypeWord == want.dataTypeWord &&
              got.rows == want.rows && got.cols == want.cols,
          "name/value arguments", detail);
  if (section && want.kind == SSWRITE_VALUE_DOUBLE) {
    require(got.value != nullptr && got.numberBits == want.numberBits, "kind 3 double", detail);
  } else if (section && isSplit(want.kind)) {
    if (want.rows != 0)
      require(got.splitPresent && got.split.realParts == want.split.realParts &&
                  got.split.imagParts == want.split.imagParts,
              "split parts", detail);
  } else {
    require(got.value == want.value, "value pointer", detail);
  }
}

// Runs the model over the host's recorded answers; returns the expected
// result and fills the expected calls and message.
struct Model {
  std::vector<HostCall> calls;
  const char* message;
  int32_t result = 0;
};

int32_t modelWrite(Model& m, const Host& host, const Setting& s, const SplitValue* split) {
  const Expectation e = expectPair(s, split);
  if (e.refusal != nullptr) {
    m.message = e.refusal;
    return 0;
  }
  HostCall call = e.call;
  call.numberBits = fuzzsupport::bitsOf(s.number);
  call.split = s.split;
  m.calls.push_back(call);
  const size_t index = m.calls.size() - 1;
  return index < host.results.size() ? host.results[index] : 1;
}

int32_t modelText(Model& m, const Host& host, const char* text) {
  HostCall call;
  call.text = true;
  call.name = text;
  m.calls.push_back(call);
  const size_t index = m.calls.size() - 1;
  return index < host.results.size() ? host.results[index] : 1;
}

int32_t modelSection(Model& m, const Host& host, int32_t count, const Setting* settings, int n) {
  if (count <= 0) return 0;
  const int32_t opened = modelText(m, host, OPEN);
  if (opened != 1) return opened;
  for (int i = 0; i < n; ++i) {
    if (!isValidKind(settings[i].kind)) {
      m.message = SECTION_KIND;
      return 0;
    }
    const Setting s = asSectionSetting(settings[i]);
    const int32_t written = modelWrite(m, host, s, &s.split);
    if (written != 1) return written;
  }
  return modelText(m, host, CLOSE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Host host;
  HostServiceTable services{};
  services.hostWriteText = writeText;
  services.hostWriteNameValue = writeNameValue;
  services.writerContext = &host;
  BlockRecord record{};
  record.rootRecord = &record;
  record.services = &services;
  const char* const initialMessage = in.flag() ? EARLIER : nullptr;
  record.errorMessage = initialMessage;

  const bool section = in.flag();
  const int n = in.range<int>(1, MAX_SECTION_SETTINGS);
  Setting settings[MAX_SECTION_SETTINGS];
  SplitValue pairSplits[MAX_SECTION_SETTINGS];
  int given = 0;
  for (; given < (section ? n : 1); ++given) {
    settings[given] = drawSetting(in, pairSplits[given]);
    if (!isValidKind(settings[given].kind)) {
      ++given;
      break;
    }
  }
  const int32_t count = section && in.range<int>(0, 5) == 0 ? -in.range<int32_t>(0, 3) : given;
  const size_t answers = in.range<size_t>(0, MAX_HOST_CALLS);
  for (size_t i = 0; i < answers; ++i) {
    const uint8_t b = in.byte();
    host.results.push_back(b < 160 ? 1 : b < 200 ? 0 : static_cast<int32_t>(b) - 230);
  }

  Model model{{}, initialMessage, 0};
  int32_t result;
  if (section) {
    result = count <= 0 ? callSection<0>(&record, count, settings, 0)
                        : callSection<MAX_SECTION_SETTINGS>(&record, count, settings, given);
    model.result = modelSection(model, host, count, settings, count <= 0 ? 0 : given);
  } else {
    const Setting s = asPair(settings[0]);
    result = callPair(&record, s);
    if (!isValidKind(s.kind)) {
      model.message = PAIR_KIND;
      model.result = 0;
    } else {
      model.result = modelWrite(model, host, s, static_cast<const SplitValue*>(s.value));
    }
  }

  const std::string where = section ? "section" : "pair";
  require(result == model.result, "result code",
          where + ": got " + std::to_string(result) + ", want " + std::to_string(model.result));
  require(fuzzsupport::sameText(record.errorMessage, model.message), "stored message",
          where + ": got \"" + fuzzsupport::textOr(record.errorMessage) + "\", want \"" +
              fuzzsupport::textOr(model.message) + "\"");
  require(host.calls.size() == model.calls.size(), "number of host calls",
          where + ": got " + std::to_string(host.calls.size()) + ", want " +
              std::to_string(model.calls.size()));
  for (size_t i = 0; i < host.calls.size(); ++i)
    requireSameCall(host.calls[i], model.calls[i], section);
  return 0;
}
