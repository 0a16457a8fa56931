// Fuzz target: the initialisation call. Random left and right argument
// counts, FLAG arrays and record arguments of every class, shape and
// complexity, and loaded-under names of up to several kilobytes. Each call
// must end in a normal return with a well-formed sizes vector, or raise
// exactly the message its first failing check gives; argument arrays are
// exactly as long as the counts say, so a read beyond them is a finding, and
// a formatted message must fit its buffer.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entry/plenvask.h"
#include "fuzz_arrays.h"
#include "fuzz_support.h"
#include "kit/block_host.h"
#include "plenvask/host_constants.h"
#include "plenvask/kob.h"

namespace {

using fuzzsupport::Input;
using fuzzsupport::require;
using plenvask::kit::Array;
using plenvask::kit::BlockHost;

const std::string CALLER = "KOB level2 S-function \"melquarvent\"";
const std::string TOO_FEW_RIGHT = CALLER + " must be called with at least 4 right hand arguments";
const std::string TOO_MANY_LEFT = CALLER + " called with too many left hand arguments";
const std::string FLAG_NOT_INTEGER =
    "The 4th right hand argument, FLAG, passed to " + CALLER + " must be an integer";
const std::string FLAG_NOT_ZERO = "Invalid flag passed to " + CALLER;
constexpr size_t MESSAGE_BUFFER = 256;
constexpr uint64_t VERSION_BITS = 0x4153D65940000000;

std::string nameMismatch(const std::string& loadedName) {
  return "S-function name mismatch. Name in source is \"#define S_FUNCTION_NAME melquarvent\", "
         "whereas name of the S-function KOB file is \"" +
         loadedName + "\". The source needs to be updated";
}

// The FLAG check of a well-formed count: the message, or empty when FLAG is 0.
std::string flagRefusal(const QyArray* flag) {
  if (qyGetNumberOfElements(flag) != 1 || qyIsComplex(flag) || !qyIsNumeric(flag))
    return FLAG_NOT_INTEGER;
  if (qyGetClass(flag) != QY_CLASS_DOUBLE) return FLAG_NOT_INTEGER;  // no double to read
  if (qyGetRealData(flag) == nullptr) return FLAG_NOT_INTEGER;       // sparse, nothing stored
  double value = 0.0;
  std::memcpy(&value, qyGetRealData(flag), sizeof value);
  if (!(value >= -2147483648.0 && value <= 2147483647.0) ||
      value != static_cast<double>(static_cast<int64_t>(value)))
    return FLAG_NOT_INTEGER;
  return value == 0.0 ? std::string() : FLAG_NOT_ZERO;
}

// A host call: two rows of real doubles (full, not sparse) whose second
// element is the version stamp.
bool isHostCall(const QyArray* recordArg) {
  if (recordArg == nullptr || qyGetM(recordArg) != 2 || qyGetN(recordArg) < 1) return false;
  if (qyGetClass(recordArg) != QY_CLASS_DOUBLE || qyIsSparse(recordArg)) return false;
  uint64_t bits = 0;
  std::memcpy(&bits, static_cast<const char*>(qyGetRealData(recordArg)) + sizeof(double),
              sizeof bits);
  return bits == VERSION_BITS;
}

// A record argument: a random array, or (mostly) what the host sends, with
// its own record's address. Any array that reads as a host call carries that
// address: a host never stamps the version beside anything else.
Array drawRecordArg(Input& in, BlockRecord* record) {
  Array arg;
  if (in.range<int>(0, 2) == 0) {
    arg = fuzzsupport::drawArray(in);
  } else {
    arg.reset(qyCreateNumericMatrix(in.range<int>(0, 7) == 0 ? in.range<size_t>(0, 3) : 2,
                                    in.range<size_t>(1, 3), QY_CLASS_DOUBLE,
                                    in.range<int>(0, 7) == 0 ? QY_COMPLEX : QY_REAL));
    auto* values = static_cast<double*>(qyGetRealData(arg.get()));
    if (values != nullptr && qyGetNumberOfElements(arg.get()) >= 2)
      values[1] = in.range<int>(0, 5) == 0 ? in.edgyDouble() : 5200229.0;
  }
  if (isHostCall(arg.get())) {
    const double address = static_cast<double>(reinterpret_cast<uintptr_t>(record));
    std::memcpy(qyGetRealData(arg.get()), &address, sizeof address);
  }
  return arg;
}

std::string drawName(Input& in) {
  switch (in.range<int>(0, 3)) {
    case 0:
      return "melquarvent";
    case 1:
      return in.text(16);
    case 2:
      return "melquarvent" + in.text(8);
    default:
      return in.text(in.range<size_t>(90, 6000));
  }
}

// What the call left in leftArgs[0], copied before its scope closes.
struct Answer {
  bool present = false;
  size_t rows = 0, cols = 0;
  bool realDouble = false;
  std::vector<double> elements;
};

Answer copyAnswer(const QyArray* vector) {
  Answer answer;
  if (vector == nullptr) return answer;
  answer.present = true;
  answer.rows = qyGetM(vector);
  answer.cols = qyGetN(vector);
  answer.realDouble = qyGetClass(vector) == QY_CLASS_DOUBLE && !qyIsComplex(vector);
  const double* values = qyGetPr(vector);
  if (values != nullptr) answer.elements.assign(values, values + answer.rows * answer.cols);
  return answer;
}

// The sizes vector mirrors the record's sizes words: signed, except words 15
// to 18 and the options word, which read unsigned.
void requireSizesVector(const Answer& answer, const BlockSizes& sizes, const std::string& where) {
  require(answer.present && answer.realDouble && answer.rows == 38 && answer.cols == 1,
          "sizes vector shape", where);
  int32_t words[38];
  std::memcpy(words, &sizes, sizeof words);
  for (int i = 0; i < 38; ++i) {
    const bool unsignedWord = (i >= 15 && i <= 18) || i == 23;
    const double want = unsignedWord ? static_cast<double>(static_cast<uint32_t>(words[i]))
                                     : static_cast<double>(words[i]);
    require(fuzzsupport::bitsOf(answer.elements[i]) == fuzzsupport::bitsOf(want),
            "sizes vector element", where + ": element " + std::to_string(i));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int32_t numLeftArgs = in.range<int>(0, 7) == 0 ? in.range<int32_t>(2, 5) : in.range(0, 1);
  const int32_t numRightArgs =
      in.range<int>(0, 7) == 0 ? in.range<int32_t>(0, 3) : in.range<int32_t>(4, 9);
  const std::string name = drawName(in);
  BlockHost host(kobFunction, name);
  host.setParamValues({in.flag() ? 1.0 : 0.0, in.flag() ? 1.0 : 0.0, in.flag() ? 1.0 : 0.0});

  // The arguments, exactly as many as the counts say; elements 0 and 2 are
  // never to be read and stay null.
  std::vector<Array> owned;
  auto rightArgs = std::make_unique<ArrayHandle[]>(static_cast<size_t>(numRightArgs));
  for (int32_t i = 0; i < numRightArgs; ++i) {
    if (i == 0 || i == 2) continue;
    if (i == 1 && in.range<int>(0, 15) == 0) continue;  // no record argument at all
    owned.push_back(i == 1 ? drawRecordArg(in, host.record()) : fuzzsupport::drawArray(in));
    rightArgs[i] = owned.back().get();
  }
  auto leftArgs = std::make_unique<ArrayHandle[]>(1);

  char raised[KOB_MAX_ERROR_TEXT];
  QyScope* scope = qyOpenScope();
  const bool didRaise = kobCallEntry(kobFunction, numLeftArgs, leftArgs.get(), numRightArgs,
                                     rightArgs.get(), raised, sizeof raised) != 0;
  const Answer answer = copyAnswer(leftArgs[0]);
  qyCloseScope(scope);

  std::string want;
  if (numRightArgs < 4)
    want = TOO_FEW_RIGHT;
  else if (numLeftArgs > 1)
    want = TOO_MANY_LEFT;
  else
    want = flagRefusal(rightArgs[3]);
  const bool hostCall = want.empty() && isHostCall(rightArgs[1]);
  const bool nameMismatched = hostCall && name != "melquarvent";
  std::string where =
      "left " + std::to_string(numLeftArgs) + " right " + std::to_string(numRightArgs) +
      (numRightArgs > 3 ? " FLAG " + fuzzsupport::describeArray(rightArgs[3]) : std::string()) +
      (numRightArgs > 1 ? " record " + fuzzsupport::describeArray(rightArgs[1]) : std::string()) +
      " name length " + std::to_string(name.size());

  if (!want.empty() || nameMismatched) {
    require(didRaise, "a failed check raises", where);
    require(std::strlen(raised) < MESSAGE_BUFFER, "message fits its buffer", where);
    if (nameMismatched) {
      const std::string full = nameMismatch(name);
      const std::string got = raised;
      require(full.compare(0, got.size(), got) == 0 &&
                  got.size() == std::min(full.size(), MESSAGE_BUFFER - 1),
              "name mismatch message, cut at the buffer", where + ": got \"" + got + "\"");
    } else {
      require(want == raised, "argument message", where + ": got \"" + raised + "\"");
    }
    require(!answer.present, "no sizes vector after a failed check", where);
    require(host.record()->mdlComputeOutputs == nullptr && host.record()->sizes.version == 0,
            "nothing registered or stamped after a failed check", where);
    return 0;
  }

  require(!didRaise, "a call that passes every check returns",
          where + ": raised \"" + std::string(raised) + "\"");
  if (hostCall) {
    const BlockRecord* S = host.record();
    require(S->sizes.version == BLOCK_RECORD_VERSION, "version stamped", where);
    require((S->sizes.portFlags & PORT_FLAG_DIMS_METHODS) != 0, "dimension methods marked", where);
    require((S->sizes.options & 0x2000u) != 0, "option bit set", where);
    require(S->mdlComputeOutputs != nullptr && S->mdlCheckParameters != nullptr,
            "methods registered", where);
    requireSizesVector(answer, S->sizes, where);
  } else {
    // A direct call answers from a private record and leaves the host's alone.
    BlockSizes expected{};
    expected.numParams = 3;
    expected.version = BLOCK_RECORD_VERSION;
    expected.options = 0x2000u;
    requireSizesVector(answer, expected, where + " (direct call)");
    require(host.record()->sizes.version == 0 && host.record()->errorMessage == nullptr &&
                host.record()->mdlComputeOutputs == nullptr,
            "a direct call leaves the host's record alone", where);
  }
  return 0;
}
