// The initialisation call: its argument and name checks, the host call against
// the direct call, the registration of the block's methods, the sizes vector
// and the private record of a direct call.
#include "entry/init_call.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "block/block_methods.h"
#include "entry/plenvask.h"
#include "helpers/dsp_ctrl_ts.h"
#include "kit/block_host.h"

namespace {

using plenvask::kit::Array;
using plenvask::kit::BlockHost;
using plenvask::kit::InitOutcome;
using plenvask::kit::invokeEntry;
using plenvask::kit::makeArray;
using plenvask::kit::makeDoubleMatrix;
using plenvask::kit::makeScalar;

// The tests compare the raised text as a whole, so a changed word or quote mark in the entry's
// message has to be changed here too. The constants have static storage, which keeps the pointers
// in ARGUMENT_CASES valid for the whole run.
const std::string TOO_FEW_RIGHT =
    "KOB level2 S-function \"melquarvent\" must be called with at least 4 right hand arguments";
const std::string TOO_MANY_LEFT =
    "KOB level2 S-function \"melquarvent\" called with too many left hand arguments";
const std::string FLAG_NOT_INTEGER =
    "The 4th right hand argument, FLAG, passed to KOB level2 S-function \"melquarvent\" must be "
    "an integer";
const std::string FLAG_NOT_ZERO = "Invalid flag passed to KOB level2 S-function \"melquarvent\"";
const std::string NO_RECORD_ADDRESS =
    "KOB level2 S-function \"melquarvent\" was given no valid block record address";

std::string nameMismatch(const std::string& loadedName) {
  return "S-function name mismatch. Name in source is \"#define S_FUNCTION_NAME melquarvent\", "
         "whereas name of the S-function KOB file is \"" +
         loadedName + "\". The source needs to be updated";
}

// The record's address travels as a matrix element, hence the double. A double holds whole numbers
// exactly up to 2^53, so an address within that range survives the round trip.
double addressOf(const BlockRecord* S) {
  return static_cast<double>(reinterpret_cast<uintptr_t>(S));
}

// Nothing of a failed call reached the record.
void expectUntouched(const BlockRecord* S, const std::string& label) {
  // These checks take for granted that the fields were zero or null before the call, so they do
  // not suit a record filled by presetSizes.
  EXPECT_EQ(S->mdlSetUpSizes, nullptr) << label << ": nothing may be registered";
  EXPECT_EQ(S->mdlComputeOutputs, nullptr) << label;
  EXPECT_EQ(S->sizes.portFlags, 0) << label;
  EXPECT_EQ(S->sizes.version, 0) << label << ": no version stamp";
  EXPECT_EQ(S->sizes.options, 0u) << label;
}

// ---- Argument checks ------------------------------------------------------

struct ArgumentCase {
  const char* label;
  int32_t numLeftArgs;
  int32_t numRightArgs;
  Array (*makeFlag)();
  const std::string* expected;
};

Array flagZero() {
  return makeScalar(0.0);
}

// Rows with two faults fix the order of the checks: right-hand count, then left-hand count, then
// the form of the flag, then its value. With three right and two left arguments the right-hand
// message wins. A flag of 3e9 is whole but above the int32_t maximum 2147483647, so it counts as
// no integer, while -2147483648 still fits and fails for not being zero.
const ArgumentCase ARGUMENT_CASES[] = {
    {"ThreeRightArgs", 1, 3, flagZero, &TOO_FEW_RIGHT},
    {"ThreeRightArgsBeforeTwoLeftArgs", 2, 3, flagZero, &TOO_FEW_RIGHT},
    {"TwoLeftArgs", 2, 4, flagZero, &TOO_MANY_LEFT},
    {"TwoLeftArgsBeforeABadFlag", 2, 4, [] { return makeScalar(0.5); }, &TOO_MANY_LEFT},
    {"Flag2x1", 1, 4, [] { return makeDoubleMatrix(2, 1); }, &FLAG_NOT_INTEGER},
    {"Flag1x2", 1, 4, [] { return makeDoubleMatrix(1, 2); }, &FLAG_NOT_INTEGER},
    {"FlagEmpty", 1, 4, [] { return makeDoubleMatrix(0, 0); }, &FLAG_NOT_INTEGER},
    {"FlagComplex", 1, 4, [] { return makeArray(1, 1, QY_CLASS_DOUBLE, true); }, &FLAG_NOT_INTEGER},
    {"FlagChar", 1, 4, [] { return makeArray(1, 1, QY_CLASS_CHAR); }, &FLAG_NOT_INTEGER},
    {"FlagLogical", 1, 4, [] { return makeArray(1, 1, QY_CLASS_LOGICAL); }, &FLAG_NOT_INTEGER},
    {"FlagInt32HoldsNoDouble", 1, 4, [] { return makeArray(1, 1, QY_CLASS_INT32); },
     &FLAG_NOT_INTEGER},
    {"FlagHalf", 1, 4, [] { return makeScalar(0.5); }, &FLAG_NOT_INTEGER},
    {"Flag3e9", 1, 4, [] { return makeScalar(3e9); }, &FLAG_NOT_INTEGER},
    {"FlagInf", 1, 4, [] { return makeScalar(std::numeric_limits<double>::infinity()); },
     &FLAG_NOT_INTEGER},
    {"FlagMinusInf", 1, 4, [] { return makeScalar(-std::numeric_limits<double>::infinity()); },
     &FLAG_NOT_INTEGER},
    {"FlagNaN", 1, 4, [] { return makeScalar(std::numeric_limits<double>::quiet_NaN()); },
     &FLAG_NOT_INTEGER},
    {"Flag1", 1, 4, [] { return makeScalar(1.0); }, &FLAG_NOT_ZERO},
    {"FlagMinus3", 1, 4, [] { return makeScalar(-3.0); }, &FLAG_NOT_ZERO},
    {"FlagInt32Min", 1, 4, [] { return makeScalar(-2147483648.0); }, &FLAG_NOT_ZERO},
};

class ArgumentChecks : public testing::TestWithParam<ArgumentCase> {};

// Each check raises its message; the record named in rightArgs[1] is left alone.
TEST_P(ArgumentChecks, RaiseTheirMessageBeforeTouchingTheRecord) {
  const ArgumentCase& c = GetParam();
  BlockHost host(kobFunction);
  // A valid host call's record argument, so that a check which came too late would leave its trace
  // in the host's record. Four handles are passed even when the count says 3; the entry has to go
  // by the count.
  Array recordArg = makeDoubleMatrix(2, 1, {addressOf(host.record()), 5200229.0});
  Array flag = c.makeFlag();
  const InitOutcome outcome = invokeEntry(kobFunction, c.numLeftArgs, c.numRightArgs,
                                          {nullptr, recordArg.get(), nullptr, flag.get()});
  EXPECT_TRUE(outcome.raised) << c.label;
  EXPECT_EQ(outcome.raisedText, *c.expected) << c.label;
  EXPECT_TRUE(outcome.sizes.empty()) << c.label << ": no sizes vector after a failed check";
  expectUntouched(host.record(), c.label);
}

INSTANTIATE_TEST_SUITE_P(Table, ArgumentChecks, testing::ValuesIn(ARGUMENT_CASES),
                         [](const testing::TestParamInfo<ArgumentCase>& p) {
                           return std::string(p.param.label);
                         });

TEST(InitialisationCall, AcceptsNoLeftArgumentAndNegativeZeroFlag) {
  BlockHost host(kobFunction);
  Array recordArg = makeDoubleMatrix(2, 1, {addressOf(host.record()), 5200229.0});
  // Negative zero compares equal to zero, so it has to pass as flag 0. The call names no left
  // argument and still answers with the 38 sizes; the version in the record shows that it ran as a
  // host call.
  Array flag = makeScalar(-0.0);
  const InitOutcome outcome =
      invokeEntry(kobFunction, 0, 4, {nullptr, recordArg.get(), nullptr, flag.get()});
  EXPECT_FALSE(outcome.raised) << outcome.raisedText;
  EXPECT_EQ(outcome.sizes.size(), 38u);
  EXPECT_EQ(host.record()->sizes.version, 5200229);
}

// ---- Host call or direct call ---------------------------------------------

struct RecordArgCase {
  const char* label;
  size_t rows, cols;
  double version;
  bool hostCall;
};

class RecordArgument : public testing::TestWithParam<RecordArgCase> {};

// Both kinds of call succeed and answer a 38 by 1 vector with the version at element 19, so the
// answer cannot tell them apart. The host's own record does: stamped and registered after a host
// call, untouched after a direct one, which works on a private record.
TEST_P(RecordArgument, DecidesBetweenHostAndDirectCall) {
  const RecordArgCase& c = GetParam();
  BlockHost host(kobFunction);
  Array recordArg = makeDoubleMatrix(c.rows, c.cols, {addressOf(host.record()), c.version});
  Array flag = makeScalar(0.0);
  const InitOutcome outcome =
      invokeEntry(kobFunction, 1, 4, {nullptr, recordArg.get(), nullptr, flag.get()});
  ASSERT_FALSE(outcome.raised) << c.label << ": " << outcome.raisedText;
  ASSERT_EQ(outcome.sizes.size(), 38u) << c.label;
  EXPECT_EQ(outcome.sizesRows, 38u) << c.label;
  EXPECT_EQ(outcome.sizesCols, 1u) << c.label;
  EXPECT_EQ(outcome.sizes[19], 5200229.0) << c.label;
  if (c.hostCall) {
    EXPECT_EQ(host.record()->sizes.version, 5200229) << c.label;
    EXPECT_EQ(host.record()->mdlSetUpSizes, mdlSetUpSizes) << c.label;
  } else {
    expectUntouched(host.record(), c.label);
  }
}

// One and five columns both make a host call, but the argument needs exactly two rows. The stamp
// is compared without rounding: 5200229.5 would become 5200229 if cut to an integer, and
// 0x1.3d65940000001p+22 is the very next double above 5200229, yet both make a direct call.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordArgument,
    testing::Values(RecordArgCase{"TwoRowsOneColumn", 2, 1, 5200229.0, true},
                    RecordArgCase{"TwoRowsFiveColumns", 2, 5, 5200229.0, true},
                    RecordArgCase{"ThreeRows", 3, 1, 5200229.0, false},
                    RecordArgCase{"OneRowTwoColumns", 1, 2, 5200229.0, false},
                    RecordArgCase{"VersionPlusHalf", 2, 1, 5200229.5, false},
                    RecordArgCase{"VersionNextDouble", 2, 1, 0x1.3d65940000001p+22, false}),
    [](const testing::TestParamInfo<RecordArgCase>& p) { return std::string(p.param.label); });

TEST(InitialisationCall, RecordArgumentWithoutDoublesIsADirectCall) {
  BlockHost host(kobFunction);
  // The shape would do for a host call, but an int32 array holds no doubles to take an address and
  // a stamp from, so the call goes ahead as a direct one instead of failing.
  Array recordArg = makeArray(2, 1, QY_CLASS_INT32);
  Array flag = makeScalar(0.0);
  const InitOutcome outcome =
      invokeEntry(kobFunction, 1, 4, {nullptr, recordArg.get(), nullptr, flag.get()});
  EXPECT_FALSE(outcome.raised) << outcome.raisedText;
  EXPECT_EQ(outcome.sizes.size(), 38u);
}

// A sparse record argument of two rows may store fewer than two elements;
// it is never read as a host call's address and version stamp, even when
// its stored elements would read as such.
TEST(InitialisationCall, SparseRecordArgumentMakesADirectCall) {
  BlockHost host(kobFunction);
  // Room for two stored elements is reserved and filled through the data pointer, address first
  // and stamp second, so the stored values match those of a full 2 by 1 host argument.
  Array recordArg(qyCreateSparseDouble(2, 1, 2, QY_REAL));
  auto* stored = static_cast<double*>(qyGetRealData(recordArg.get()));
  stored[0] = static_cast<double>(reinterpret_cast<uintptr_t>(host.record()));
  stored[1] = static_cast<double>(BLOCK_RECORD_VERSION);
  Array flag = makeScalar(0.0);

  const InitOutcome outcome =
      invokeEntry(kobFunction, 1, 4, {nullptr, recordArg.get(), nullptr, flag.get()});

  ASSERT_FALSE(outcome.raised) << outcome.raisedText;
  ASSERT_EQ(outcome.sizes.size(), 38u);
  EXPECT_EQ(outcome.sizes[7], 3.0);
  EXPECT_EQ(outcome.sizes[19], 5200229.0);
  EXPECT_EQ(outcome.sizes[23], 8192.0);
  EXPECT_EQ(host.record()->sizes.version, 0) << "the host's record was taken for the call's";
  EXPECT_EQ(host.record()->mdlComputeOutputs, nullptr);
}

// A host call whose address element is no address at all is refused instead
// of being followed.
TEST(InitialisationCall, RefusesAHostCallWithoutAUsableAddress) {
  // Each address fails in its own way: null, a fraction that would be cut to null, a negative
  // number, 2^64, which is one more than 64 bits can hold, and NaN. Converting the last three to a
  // 64-bit unsigned integer is undefined in C++, so the value has to be tested before it is
  // converted.
  const double addresses[] = {0.0, 0.75, -8.0, 0x1.0p64, std::numeric_limits<double>::quiet_NaN()};
  for (double address : addresses) {
    // The stamp is right, so this counts as a host call and has to raise; it must not be answered
    // from a private record.
    Array recordArg = makeDoubleMatrix(2, 1, {address, 5200229.0});
    Array flag = makeScalar(0.0);
    const InitOutcome outcome =
        invokeEntry(kobFunction, 1, 4, {nullptr, recordArg.get(), nullptr, flag.get()});
    EXPECT_TRUE(outcome.raised) << "address " << address;
    EXPECT_EQ(outcome.raisedText, NO_RECORD_ADDRESS) << "address " << address;
    EXPECT_TRUE(outcome.sizes.empty()) << "address " << address;
  }
}

// ---- Name check -------------------------------------------------------------

TEST(NameCheck, OtherNameRaisesTheMismatchAndRegistersNothing) {
  // The loaded name begins with the block's own name, so a comparison of that length alone would
  // let it through.
  BlockHost host(kobFunction, "melquarvent2");
  const InitOutcome outcome = host.initialise();
  EXPECT_TRUE(outcome.raised);
  EXPECT_EQ(outcome.raisedText, nameMismatch("melquarvent2"));
  EXPECT_TRUE(outcome.sizes.empty());
  expectUntouched(host.record(), "name melquarvent2");
}

TEST(NameCheck, LongNameIsCutAtTheEndOfTheBuffer) {
  // The text before the name takes 127 characters, so 128 of the 400 letters fit in the 255 that
  // are kept; the other 272 and the closing words are lost.
  const std::string longName(400, 'n');
  BlockHost host(kobFunction, longName);
  const InitOutcome outcome = host.initialise();
  ASSERT_TRUE(outcome.raised);
  EXPECT_EQ(outcome.raisedText.size(), 255u);
  EXPECT_EQ(outcome.raisedText, nameMismatch(longName).substr(0, 255));
  expectUntouched(host.record(), "long name");
}

// ---- Registration and the sizes vector after a host call -------------------

template <class F>
uintptr_t address(F function) {
  // Turns method pointers of different signatures into plain numbers, so that one table can hold
  // them all. std::bit_cast compiles only if the pointer and uintptr_t have the same size. An
  // empty slot is expected to come out as 0.
  return std::bit_cast<uintptr_t>(function);
}

struct SlotRow {
  const char* slot;
  uintptr_t actual;
  uintptr_t expected;  // 0: must stay empty
};

// Copies the slot values as they are now, so it has to run after the initialisation. The last rows
// are read through auxMethods, which a record fresh from createPrivateBlockRecord does not have.
// Expected 0 also marks methods the block does not register, such as
// mdlSetOutputPortComplexSignal; registering one means changing its row.
std::vector<SlotRow> slotRows(const BlockRecord* S) {
  const AuxMethodTable* aux = S->auxMethods;
  return {
      {"mdlSetUpSizes", address(S->mdlSetUpSizes), address(mdlSetUpSizes)},
      {"hostSlot0", address(S->hostSlot0), 0},
      {"hostSlot1", address(S->hostSlot1), 0},
      {"mdlSetInputPortDimensionInfo", address(S->mdlSetInputPortDimensionInfo.dims),
       address(mdlSetInputPortDimensionInfo)},
      {"mdlSetOutputPortDimensionInfo", address(S->mdlSetOutputPortDimensionInfo.dims),
       address(mdlSetOutputPortDimensionInfo)},
      {"mdlSetInputPortDataType", address(S->mdlSetInputPortDataType),
       address(mdlSetInputPortDataType)},
      {"mdlSetOutputPortDataType", address(S->mdlSetOutputPortDataType),
       address(mdlSetOutputPortDataType)},
      {"mdlSetUpSampleTimes", address(S->mdlSetUpSampleTimes), address(mdlSetUpSampleTimes)},
      {"mdlSetInputPortSampleTime", address(S->mdlSetInputPortSampleTime),
       address(mdlSetInputPortSampleTime)},
      {"mdlSetOutputPortSampleTime", address(S->mdlSetOutputPortSampleTime),
       address(mdlSetOutputPortSampleTime)},
      {"mdlSetWorkWidths", address(S->mdlSetWorkWidths), address(mdlSetWorkWidths)},
      {"mdlDQE", address(S->mdlDQE), address(mdlDQE)},
      {"mdlInitializeConditions", address(S->mdlInitializeConditions),
       address(mdlInitializeConditions)},
      {"mdlStart", address(S->mdlStart), address(mdlStart)},
      {"mdlCheckParameters", address(S->mdlCheckParameters), address(mdlCheckParameters)},
      {"hostSlot2", address(S->hostSlot2), 0},
      {"mdlGetTimeOfNextVarHit", address(S->mdlGetTimeOfNextVarHit),
       address(mdlGetTimeOfNextVarHit)},
      {"mdlComputeOutputs", address(S->mdlComputeOutputs), address(mdlComputeOutputs)},
      {"hostSlot3", address(S->hostSlot3), 0},
      {"hostSlot4", address(S->hostSlot4), 0},
      {"mdlZeroCrossings", address(S->mdlZeroCrossings), address(mdlZeroCrossings)},
      {"mdlFinish", address(S->mdlFinish), address(mdlFinish)},
      {"mdlSetInputPortComplexSignal", address(S->mdlSetInputPortComplexSignal),
       address(mdlSetInputPortComplexSignal)},
      {"mdlSetOutputPortComplexSignal", address(S->mdlSetOutputPortComplexSignal), 0},
      {"aux.hostSlot0", address(aux->hostSlot0), 0},
      {"aux.hostSlot1", address(aux->hostSlot1), 0},
      {"aux.mdlSetInputPortFrameData", address(aux->mdlSetInputPortFrameData),
       address(mdlSetInputPortFrameData)},
      {"aux.hostSlot2", address(aux->hostSlot2), 0},
      {"aux.mdlSetDefaultPortDimensionInfo", address(aux->mdlSetDefaultPortDimensionInfo), 0},
      {"aux.mdlSetDefaultPortDataTypes", address(aux->mdlSetDefaultPortDataTypes), 0},
      {"aux.mdlSetDefaultPortComplexSignals", address(aux->mdlSetDefaultPortComplexSignals), 0},
  };
}

TEST(HostCall, FillsTheRegisteredSlotsAndLeavesTheOthersEmpty) {
  BlockHost host(kobFunction);
  const InitOutcome outcome = host.initialise();
  ASSERT_FALSE(outcome.raised) << outcome.raisedText;
  for (const SlotRow& row : slotRows(host.record())) {
    // Both branches compare the same two numbers; they differ in the text shown on failure.
    if (row.expected == 0)
      EXPECT_EQ(row.actual, 0u) << row.slot << " must stay empty";
    else
      EXPECT_EQ(row.actual, row.expected) << row.slot << " holds the wrong method";
  }
}

// Presets every sizes word with a recognisable value.
void presetSizes(BlockRecord* S) {
  std::array<int32_t, 38> words;
  // Each word gets a value that tells its index, so word 14 holds -1014 and an answer taken from
  // the wrong place shows.
  for (int i = 0; i < 38; ++i) words[i] = -1000 - i;
  // Words 15 to 18 are answered as unsigned, and these values bring that out: -1 must become
  // 4294967295 and -2 must become 4294967294, while 7 reads the same either way.
  words[15] = -1;
  words[16] = std::numeric_limits<int32_t>::min();
  words[17] = 7;
  words[18] = -2;
  words[23] = static_cast<int32_t>(0xF0000001u);  // options
  words[31] = 0x40;                               // portFlags
  // The cast compiles only while BlockSizes is trivially copyable and exactly 38 words of 4 bytes,
  // 152 bytes in all, so a field added to it stops the build here.
  S->sizes = std::bit_cast<BlockSizes>(words);
}

std::vector<int32_t> sizesWords(const BlockRecord* S) {
  const auto words = std::bit_cast<std::array<int32_t, 38>>(S->sizes);
  return {words.begin(), words.end()};
}

TEST(HostCall, StampsTheRecordAndAnswersWithItsWords) {
  BlockHost host(kobFunction);  // no parameters: set-up stops after declaring their count
  // The preset has to come between construction and initialise(), since the entry works on the
  // words it finds in the record. As set-up stops early, presets such as words 0, 14 and 37 reach
  // the answer unchanged.
  presetSizes(host.record());
  const InitOutcome outcome = host.initialise();
  ASSERT_FALSE(outcome.raised) << outcome.raisedText;
  const BlockSizes& sizes = host.record()->sizes;
  EXPECT_EQ(sizes.portFlags, 0x41) << "bit 0 set, the host's bits kept";
  EXPECT_EQ(sizes.version, 5200229);
  EXPECT_EQ(sizes.options & 0x2000u, 0x2000u);

  ASSERT_EQ(outcome.sizes.size(), 38u);
  EXPECT_EQ(outcome.sizes[0], -1000.0);
  EXPECT_EQ(outcome.sizes[14], -1014.0);
  EXPECT_EQ(outcome.sizes[15], 4294967295.0);
  EXPECT_EQ(outcome.sizes[16], 2147483648.0);
  EXPECT_EQ(outcome.sizes[17], 7.0);
  EXPECT_EQ(outcome.sizes[18], 4294967294.0);
  EXPECT_EQ(outcome.sizes[19], 5200229.0);
  EXPECT_EQ(outcome.sizes[31], 65.0);
  EXPECT_EQ(outcome.sizes[37], -1037.0);
  // 0xF0000001 is 4026531841, and 8192 more gives 4026540033; read as signed, the word would come
  // out negative.
  EXPECT_EQ(outcome.sizes[23], 4026540033.0) << "options 0xF0000001 with 0x2000 added";

  const std::vector<int32_t> words = sizesWords(host.record());
  // The literals above check selected words; this loop compares all 38 with the record as it
  // stands after the call. Words 15 to 18 and 23 go through uint32_t first, or a set top bit would
  // make the expected value negative.
  for (int i = 0; i < 38; ++i) {
    const bool unsignedWord = (i >= 15 && i <= 18) || i == 23;
    const double expected = unsignedWord ? static_cast<double>(static_cast<uint32_t>(words[i]))
                                         : static_cast<double>(words[i]);
    EXPECT_EQ(outcome.sizes[i], expected) << "element " << i;
  }
}

// ---- The private record of a direct call ----------------------------------

// A memory scope for calls made without the kit's entry wrapper.
class PrivateRecord : public testing::Test {
 protected:
  // The scope opens before a test body runs and closes after the body's local arrays are gone, so
  // arrays and records made in a test live inside it.
  PrivateRecord() : scope_(qyOpenScope()) {}
  ~PrivateRecord() override { qyCloseScope(scope_); }

 private:
  QyScope* scope_;
};

TEST_F(PrivateRecord, IsBuiltFromTheRightHandArguments) {
  Array p0 = makeScalar(0.0), p1 = makeScalar(1.0), p2 = makeScalar(1.0), flag = makeScalar(0.0);
  // The first four arguments are fixed and the parameters begin at index 4, so seven arguments
  // give 7 - 4 = 3 parameters. The record keeps the caller's own handles, not copies, so the
  // arrays have to outlive their use through it.
  const ArrayHandle right[7] = {nullptr,  nullptr,  nullptr, flag.get(),
                                p0.get(), p1.get(), p2.get()};
  BlockRecord* S = createPrivateBlockRecord(7, right);
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->rootRecord, S);
  ASSERT_NE(S->services, nullptr);
  EXPECT_EQ(S->services->hostTableKind, 1);
  EXPECT_EQ(S->services->hostSetInputDims, nullptr);
  EXPECT_STREQ(S->sfcnName, "melquarvent");
  EXPECT_STREQ(S->blockPath, "melquarvent");
  ASSERT_EQ(S->numParamsGiven, 3);
  ASSERT_NE(S->params, nullptr);
  EXPECT_EQ(S->params[0], p0.get());
  EXPECT_EQ(S->params[1], p1.get());
  EXPECT_EQ(S->params[2], p2.get());
  // Both port count services get the record itself as their context, so they work on the record
  // they are installed in.
  EXPECT_EQ(S->hostSetNumInputPorts, privateSetNumInputPorts);
  EXPECT_EQ(S->hostSetNumInputPortsCtx, S);
  EXPECT_EQ(S->hostSetNumOutputPorts, privateSetNumOutputPorts);
  EXPECT_EQ(S->hostSetNumOutputPortsCtx, S);
  EXPECT_EQ(S->mdlCheckParameters, nullptr);
  EXPECT_EQ(S->auxMethods, nullptr);
  EXPECT_EQ(S->hostSetNumWorkVectors, nullptr);
  EXPECT_EQ(S->errorMessage, nullptr);
}

TEST_F(PrivateRecord, WithFourRightArgsHasNoParameters) {
  Array flag = makeScalar(0.0);
  // With just the four fixed arguments there are 4 - 4 = 0 parameters, and params is then null
  // rather than a pointer to an empty list.
  const ArrayHandle right[4] = {nullptr, nullptr, nullptr, flag.get()};
  BlockRecord* S = createPrivateBlockRecord(4, right);
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->numParamsGiven, 0);
  EXPECT_EQ(S->params, nullptr);
}

TEST_F(PrivateRecord, PortCountServicesRefuseANegativeCount) {
  Array flag = makeScalar(0.0);
  const ArrayHandle right[4] = {nullptr, nullptr, nullptr, flag.get()};
  BlockRecord* S = createPrivateBlockRecord(4, right);
  ASSERT_NE(S, nullptr);
  // The counts 5 and 6 are markers with no port records behind them. A refusal returns 0 and has
  // to come before the first write, so the markers, the port flags and the null port pointers all
  // survive.
  S->sizes.numInputPorts = 5;
  S->sizes.numOutputPorts = 6;
  EXPECT_EQ(privateSetNumInputPorts(S, -1), 0);
  EXPECT_EQ(privateSetNumOutputPorts(S, -1), 0);
  EXPECT_EQ(S->sizes.numInputPorts, 5);
  EXPECT_EQ(S->sizes.numOutputPorts, 6);
  EXPECT_EQ(S->sizes.portFlags, 0);
  EXPECT_EQ(S->inputPorts, nullptr);
  EXPECT_EQ(S->outputPorts, nullptr);
}

TEST_F(PrivateRecord, PortCountServicesGiveZeroFilledPorts) {
  Array flag = makeScalar(0.0);
  const ArrayHandle right[4] = {nullptr, nullptr, nullptr, flag.get()};
  BlockRecord* S = createPrivateBlockRecord(4, right);
  ASSERT_NE(S, nullptr);

  // Success returns 1 and sets bit 1 of portFlags alone. Index 1 is the last of the two records,
  // so looking there shows that the zero filling reaches the end of the array.
  ASSERT_EQ(privateSetNumInputPorts(S, 2), 1);
  EXPECT_EQ(S->sizes.numInputPorts, 2);
  EXPECT_EQ(S->sizes.portFlags, 0x2);
  ASSERT_NE(S->inputPorts, nullptr);
  EXPECT_EQ(S->inputPorts[1].width, 0);
  EXPECT_EQ(S->inputPorts[1].attributes, 0u);
  S->inputPorts[1].width = 9;  // the records are writable storage of their own

  ASSERT_EQ(privateSetNumOutputPorts(S, 1), 1);
  EXPECT_EQ(S->sizes.numOutputPorts, 1);
  ASSERT_NE(S->outputPorts, nullptr);
  EXPECT_EQ(S->outputPorts[0].numDims, 0);

  // After a count of 0 the pointer is still not null, so code that walks the ports has to go by
  // numInputPorts and not by the pointer.
  InputPortRecord* const inputs = S->inputPorts;
  ASSERT_EQ(privateSetNumInputPorts(S, 0), 1);
  EXPECT_EQ(S->sizes.numInputPorts, 0);
  EXPECT_EQ(S->inputPorts, inputs) << "a count of 0 keeps the port records";
}

}  // namespace
