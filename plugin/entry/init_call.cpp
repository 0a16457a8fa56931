// The initialisation call: checks the call's arguments and the plug-in's name,
// enters the block's methods into the host's record, stamps its version, runs
// set-up and answers with the sizes vector. A direct call that brings no host
// record is answered from a private record built here.
#include "entry/init_call.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "block/block_methods.h"
#include "entry/flag_reading.h"
#include "entry/method_table.h"
#include "plenvask/host_constants.h"
#include "plenvask/kob.h"

namespace {

// The build name under which the name check is skipped.
constexpr const char* NAME_CHECK_SKIPPED = "plenvask_only_sfcn";
constexpr bool NAME_CHECK_ON = std::string_view(S_FUNCTION_NAME) != NAME_CHECK_SKIPPED;

// Put in place of %s in the argument messages.
constexpr const char* CALLER_NAME = "KOB level2 S-function \"melquarvent\"";

constexpr const char* MSG_TOO_FEW_RIGHT_ARGS =
    "%s must be called with at least 4 right hand arguments";
constexpr const char* MSG_TOO_MANY_LEFT_ARGS = "%s called with too many left hand arguments";
constexpr const char* MSG_FLAG_NOT_INTEGER =
    "The 4th right hand argument, FLAG, passed to %s must be an integer";
constexpr const char* MSG_FLAG_NOT_ZERO = "Invalid flag passed to %s";
constexpr const char* MSG_NO_RECORD_ADDRESS = "%s was given no valid block record address";
constexpr const char* MSG_OUT_OF_MEMORY = "%s ran out of memory";

constexpr size_t MESSAGE_BUFFER_SIZE = 256;

// BLOCK_RECORD_VERSION as a double, bit for bit: element 1 of a host call's
// record argument.
constexpr uint64_t VERSION_AS_DOUBLE_BITS = 0x4153D65940000000;
static_assert(std::bit_cast<uint64_t>(static_cast<double>(BLOCK_RECORD_VERSION)) ==
              VERSION_AS_DOUBLE_BITS);

// The option bit the initialisation call adds after set-up.
constexpr uint32_t OPTION_INITIALISED = 0x2000;

// hostTableKind of a service table the plug-in builds itself.
constexpr int32_t PRIVATE_TABLE_KIND = 1;

// The first address beyond the pointer range, as a double (a power of two).
constexpr double ADDRESS_LIMIT = 2.0 * static_cast<double>(UINTPTR_MAX / 2 + 1);

// Formats template with the caller's name and raises it; does not return.
[[noreturn]] void raiseCallError(const char* messageTemplate) {
  char message[MESSAGE_BUFFER_SIZE];
  std::snprintf(message, sizeof message, messageTemplate, CALLER_NAME);
  kobErrMsgTxt(message);
}

// One row and one column, each compared on its own: their product could wrap.
bool isSingleRealNumber(const ArrayHandle array) {
  return qyGetM(array) == 1 && qyGetN(array) == 1 && !qyIsComplex(array) && qyIsNumeric(array);
}

// Every check runs before the record is looked at; a failed one raises.
void checkArguments(int32_t numLeftArgs, int32_t numRightArgs, const ArrayHandle rightArgs[]) {
  if (numRightArgs < 4) raiseCallError(MSG_TOO_FEW_RIGHT_ARGS);
  if (numLeftArgs > 1) raiseCallError(MSG_TOO_MANY_LEFT_ARGS);
  const ArrayHandle flag = rightArgs[3];
  if (!isSingleRealNumber(flag)) raiseCallError(MSG_FLAG_NOT_INTEGER);
  const FlagReading reading = readFlag(flag);
  if (!reading.inRange || !reading.integral) raiseCallError(MSG_FLAG_NOT_INTEGER);
  if (reading.value != 0) raiseCallError(MSG_FLAG_NOT_ZERO);
}

// A host call hands a real array of two rows: the record's address and the
// version stamp, as doubles. Its number of columns does not matter. A sparse
// array is never one: its storage may hold fewer elements than its shape.
bool isHostCall(const ArrayHandle recordArg) {
  if (recordArg == nullptr || qyGetM(recordArg) != 2 || qyIsSparse(recordArg)) return false;
  const double* values = qyGetPr(recordArg);
  return values != nullptr && std::bit_cast<uint64_t>(values[1]) == VERSION_AS_DOUBLE_BITS;
}

// Element 0 truncated toward zero to an address; null when it is no address.
BlockRecord* hostRecordAddress(const ArrayHandle recordArg) {
  const double address = qyGetPr(recordArg)[0];
  if (!(address >= 1.0 && address < ADDRESS_LIMIT)) return nullptr;
  return reinterpret_cast<BlockRecord*>(static_cast<uintptr_t>(address));
}

// Raises when the host loaded the plug-in under another name than it was
// built under. A longer message is cut at the buffer's end.
void checkName(const BlockRecord* S) {
  if (!NAME_CHECK_ON) return;
  const char* loadedName = S->sfcnName != nullptr ? S->sfcnName : "";
  if (std::strcmp(loadedName, S_FUNCTION_NAME) == 0) return;
  char message[MESSAGE_BUFFER_SIZE];
  std::snprintf(message, sizeof message,
                "S-function name mismatch. Name in source is \"#define S_FUNCTION_NAME %s\", "
                "whereas name of the S-function KOB file is \"%s\". The source needs to be updated",
                S_FUNCTION_NAME, loadedName);
  kobErrMsgTxt(message);
}

// The sizes group as 38 signed words.
struct SizesWords {
  int32_t word[SIZES_WORD_COUNT];
};
SizesWords sizesWords(const BlockRecord* S) {
  return std::bit_cast<SizesWords>(S->sizes);
}

constexpr int OPTIONS_WORD = 23;
constexpr int FIRST_UNSIGNED_HOST_WORD = 15;
constexpr int LAST_UNSIGNED_HOST_WORD = 18;

// Answers with the sizes vector: every word signed, then, once the option
// bit is in, words 15 to 18 and options unsigned.
void answerSizesVector(BlockRecord* S, ArrayHandle leftArgs[]) {
  const ArrayHandle vector = qyCreateDoubleMatrix(SIZES_WORD_COUNT, 1, QY_REAL);
  if (vector == nullptr) raiseCallError(MSG_OUT_OF_MEMORY);
  leftArgs[0] = vector;
  double* elements = qyGetPr(vector);
  const SizesWords before = sizesWords(S);
  for (int i = 0; i < SIZES_WORD_COUNT; ++i) elements[i] = before.word[i];
  S->sizes.options |= OPTION_INITIALISED;
  const SizesWords after = sizesWords(S);
  for (int i = FIRST_UNSIGNED_HOST_WORD; i <= LAST_UNSIGNED_HOST_WORD; ++i)
    elements[i] = static_cast<uint32_t>(after.word[i]);
  elements[OPTIONS_WORD] = static_cast<uint32_t>(after.word[OPTIONS_WORD]);
}

// Gives a private record count zero-filled port records. The records are
// taken before anything is stored, so a refusal changes nothing.
template <class Port>
int32_t setPrivatePortCount(BlockRecord* S, int32_t count, int32_t& numPorts, Port*& ports) {
  if (count < 0) return 0;
  Port* records = ports;
  if (count > 0) {
    records = static_cast<Port*>(qyCalloc(static_cast<size_t>(count), sizeof(Port)));
    if (records == nullptr) return 0;
  }
  numPorts = count;
  S->sizes.portFlags |= PORT_FLAG_PRIVATE_PORTS;
  ports = records;
  return 1;
}

}  // namespace

void runInitialisationCall(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                           const ArrayHandle rightArgs[]) {
  checkArguments(numLeftArgs, numRightArgs, rightArgs);
  BlockRecord* S = nullptr;
  if (isHostCall(rightArgs[1])) {
    S = hostRecordAddress(rightArgs[1]);
    if (S == nullptr) raiseCallError(MSG_NO_RECORD_ADDRESS);
    checkName(S);
    registerBlockMethods(S);
  } else {
    S = createPrivateBlockRecord(numRightArgs, rightArgs);
    if (S == nullptr) raiseCallError(MSG_OUT_OF_MEMORY);
  }
  S->sizes.version = BLOCK_RECORD_VERSION;
  mdlSetUpSizes(S);
  answerSizesVector(S, leftArgs);
}

// A zero-filled record and service table from the host's allocator, with the
// right hand arguments beyond the fourth as dialog parameters. Null when the
// memory is not to be had.
BlockRecord* createPrivateBlockRecord(int32_t numRightArgs, const ArrayHandle rightArgs[]) {
  const int32_t numParamsGiven = numRightArgs > 4 ? numRightArgs - 4 : 0;
  auto* S = static_cast<BlockRecord*>(qyCalloc(1, sizeof(BlockRecord)));
  auto* services = static_cast<HostServiceTable*>(qyCalloc(1, sizeof(HostServiceTable)));
  if (S == nullptr || services == nullptr) return nullptr;
  S->rootRecord = S;
  S->services = services;
  services->hostTableKind = PRIVATE_TABLE_KIND;
  S->numParamsGiven = numParamsGiven;
  S->blockPath = S_FUNCTION_NAME;
  S->sfcnName = S_FUNCTION_NAME;
  if (numParamsGiven > 0) {
    const size_t count = static_cast<size_t>(numParamsGiven);
    S->params = static_cast<ArrayHandle*>(qyCalloc(count, sizeof(ArrayHandle)));
    if (S->params == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) S->params[i] = rightArgs[4 + i];
  }
  S->hostSetNumInputPorts = privateSetNumInputPorts;
  S->hostSetNumInputPortsCtx = S;
  S->hostSetNumOutputPorts = privateSetNumOutputPorts;
  S->hostSetNumOutputPortsCtx = S;
  return S;
}

int32_t privateSetNumInputPorts(void* context, int32_t count) {
  BlockRecord* S = static_cast<BlockRecord*>(context);
  return setPrivatePortCount(S, count, S->sizes.numInputPorts, S->inputPorts);
}

int32_t privateSetNumOutputPorts(void* context, int32_t count) {
  BlockRecord* S = static_cast<BlockRecord*>(context);
  return setPrivatePortCount(S, count, S->sizes.numOutputPorts, S->outputPorts);
}
