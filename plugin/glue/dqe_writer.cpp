// The code-generation record writer. Both variadic front ends only read their
// arguments into one SettingArgs; a single checking core then decides whether
// the setting reaches the host's name/value service.
#include "glue/dqe_writer.h"

#include <cstdarg>

#include "glue/error_report.h"
#include "plenvask/host_constants.h"

static_assert(sizeof(int) == sizeof(int32_t), "int32 arguments are read as int");

namespace {

constexpr const char* MSG_PAIR_KIND =
    "Invalid SSWRITE_VALUE_type passed to ssWriteDQENameValuePair";
constexpr const char* MSG_PAIR_NAME = "Invalid name passed to ssWriteDQENameValuePair";
constexpr const char* MSG_PAIR_SHAPE =
    "Invalid number of rows or columns passed to ssWriteDQENameValuePair";
constexpr const char* MSG_PAIR_VALUE = "Invalid value (NULL) passed to ssWriteDQENameValuePair";
constexpr const char* MSG_SECTION_KIND =
    "Invalid SSWRITE_VALUE_type passed to ssWriteDQEParamSettings";

constexpr const char* SECTION_OPEN = "SFcnParamSettings {";
constexpr const char* SECTION_CLOSE = "}";

// One setting exactly as the host's name/value service receives it.
struct SettingArgs {
  int32_t kind;
  const char* name;
  const void* value;
  int32_t dataTypeWord;
  int32_t rows;
  int32_t cols;
};

// What a setting of a section points to: the copied double of kind 3 and the
// parts of kinds 9 and 10. They live until the setting has been written.
struct SettingTemporaries {
  double number;
  SplitValue split;
};

bool isValidKind(int32_t kind) {
  return kind >= SSWRITE_VALUE_TEXT && kind <= SSWRITE_VALUE_SPLIT_MATRIX;
}
bool isMatrixKind(int32_t kind) {
  return kind == SSWRITE_VALUE_DOUBLE_MATRIX || kind == SSWRITE_VALUE_TYPED_MATRIX ||
         kind == SSWRITE_VALUE_SPLIT_MATRIX;
}
bool isSplitKind(int32_t kind) {
  return kind == SSWRITE_VALUE_SPLIT_VECTOR || kind == SSWRITE_VALUE_SPLIT_MATRIX;
}

int32_t refuse(BlockRecord* S, const char* message) {
  setErrorMessage(S, message);
  return 0;
}

int32_t readInt32(std::va_list& ap) {
  return static_cast<int32_t>(va_arg(ap, int));
}
const void* readPointer(std::va_list& ap) {
  return va_arg(ap, const void*);
}

// The value is there to be read: for split kinds the parts it needs, the
// imaginary ones only when the word says the value is complex.
bool hasValue(const SettingArgs& setting) {
  if (!isSplitKind(setting.kind)) return setting.value != nullptr;
  const auto* split = static_cast<const SplitValue*>(setting.value);
  if (split == nullptr || split->realParts == nullptr) return false;
  return (setting.dataTypeWord & COMPLEX_TYPE_BIT) == 0 || split->imagParts != nullptr;
}

// Checks a setting of a valid kind and hands it to the host. An empty matrix
// (0 x 0) and an empty list or vector (0 rows) are passed on without looking
// at the value.
int32_t writeSetting(BlockRecord* S, const SettingArgs& setting) {
  if (setting.name == nullptr || setting.name[0] == '\0') return refuse(S, MSG_PAIR_NAME);
  if (setting.rows < 0 || setting.cols < 0) return refuse(S, MSG_PAIR_SHAPE);
  if (isMatrixKind(setting.kind) && (setting.rows == 0) != (setting.cols == 0))
    return refuse(S, MSG_PAIR_SHAPE);
  if (setting.rows != 0 && !hasValue(setting)) return refuse(S, MSG_PAIR_VALUE);
  const HostServiceTable* services = S->services;
  return services->hostWriteNameValue(services->writerContext, setting.kind, setting.name,
                                      setting.value, setting.dataTypeWord, setting.rows,
                                      setting.cols);
}

// The arguments of ssWriteDQENameValuePair after the value: the data type
// word first, then the length or rows and cols.
void readPairShape(std::va_list& ap, SettingArgs& setting) {
  switch (setting.kind) {
    case SSWRITE_VALUE_TEXT:
    case SSWRITE_VALUE_TEXT_ALT:
      break;
    case SSWRITE_VALUE_LIST:
      setting.rows = readInt32(ap);
      break;
    case SSWRITE_VALUE_DOUBLE:
    case SSWRITE_VALUE_TYPED:
      setting.dataTypeWord = readInt32(ap);
      break;
    case SSWRITE_VALUE_DOUBLE_VECTOR:
    case SSWRITE_VALUE_TYPED_VECTOR:
    case SSWRITE_VALUE_SPLIT_VECTOR:
      setting.dataTypeWord = readInt32(ap);
      setting.rows = readInt32(ap);
      break;
    default:  // the three matrix kinds
      setting.dataTypeWord = readInt32(ap);
      setting.rows = readInt32(ap);
      setting.cols = readInt32(ap);
      break;
  }
}

// The split parts of a section setting, then its length or rows and cols,
// then its data type word.
void readSectionSplit(std::va_list& ap, SettingArgs& setting, SettingTemporaries& temps) {
  temps.split.realParts = readPointer(ap);
  temps.split.imagParts = readPointer(ap);
  setting.value = &temps.split;
  setting.rows = readInt32(ap);
  if (setting.kind == SSWRITE_VALUE_SPLIT_MATRIX) setting.cols = readInt32(ap);
  setting.dataTypeWord = readInt32(ap);
}

// The arguments of one section setting after its kind: the name, the value,
// the length or rows and cols, and last the data type word (none for kinds 0
// to 5, which take word 0).
void readSectionSetting(std::va_list& ap, SettingArgs& setting, SettingTemporaries& temps) {
  setting.name = va_arg(ap, const char*);
  if (setting.kind == SSWRITE_VALUE_DOUBLE) {
    temps.number = va_arg(ap, double);
    setting.value = &temps.number;
    return;
  }
  if (isSplitKind(setting.kind)) return readSectionSplit(ap, setting, temps);
  setting.value = readPointer(ap);
  switch (setting.kind) {
    case SSWRITE_VALUE_LIST:
    case SSWRITE_VALUE_DOUBLE_VECTOR:
      setting.rows = readInt32(ap);
      break;
    case SSWRITE_VALUE_DOUBLE_MATRIX:
      setting.rows = readInt32(ap);
      setting.cols = readInt32(ap);
      break;
    case SSWRITE_VALUE_TYPED:
      setting.dataTypeWord = readInt32(ap);
      break;
    case SSWRITE_VALUE_TYPED_VECTOR:
      setting.rows = readInt32(ap);
      setting.dataTypeWord = readInt32(ap);
      break;
    case SSWRITE_VALUE_TYPED_MATRIX:
      setting.rows = readInt32(ap);
      setting.cols = readInt32(ap);
      setting.dataTypeWord = readInt32(ap);
      break;
    default:  // the two text kinds
      break;
  }
}

// Writes count settings in order and stops at the first that fails. An
// invalid kind ends the walk, since the arguments that follow it cannot be
// told apart.
int32_t writeSectionSettings(BlockRecord* S, int32_t count, std::va_list& ap) {
  for (int32_t i = 0; i < count; ++i) {
    SettingArgs setting{readInt32(ap), nullptr, nullptr, 0, 1, 1};
    if (!isValidKind(setting.kind)) return refuse(S, MSG_SECTION_KIND);
    SettingTemporaries temps{};
    readSectionSetting(ap, setting, temps);
    const int32_t result = writeSetting(S, setting);
    if (result != 1) return result;
  }
  return 1;
}

}  // namespace

int32_t ssWriteDQEText(BlockRecord* S, const char* text) {
  const HostServiceTable* services = S->services;
  return services->hostWriteText(services->writerContext, text);
}

int32_t ssWriteDQENameValuePair(BlockRecord* S, int32_t kind, const char* name, const void* value,
                                ...) {
  if (!isValidKind(kind)) return refuse(S, MSG_PAIR_KIND);
  SettingArgs setting{kind, name, value, 0, 1, 1};
  std::va_list ap;
  va_start(ap, value);
  readPairShape(ap, setting);
  va_end(ap);
  return writeSetting(S, setting);
}

int32_t ssWriteDQEParamSettings(BlockRecord* S, int32_t count, ...) {
  if (count <= 0) return 0;
  const int32_t opened = ssWriteDQEText(S, SECTION_OPEN);
  if (opened != 1) return opened;
  std::va_list ap;
  va_start(ap, count);
  const int32_t written = writeSectionSettings(S, count, ap);
  va_end(ap);
  if (written != 1) return written;
  return ssWriteDQEText(S, SECTION_CLOSE);
}
