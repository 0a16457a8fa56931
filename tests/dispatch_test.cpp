// kobFunction turns every flag into one method call, or into its fixed message.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "entry/plenvask.h"
#include "kit/block_host.h"

namespace {

using plenvask::kit::BlockHost;

// What a slot method received.
struct SlotCall {
  std::string slot;
  // The defaults differ from the port 3 and value 42 that the tests pass, so an argument that was
  // not handed on is noticed.
  int32_t port = 0;
  int32_t value = 0;
  const PortDimsDesc* desc = nullptr;
  double sampleTime = 0.0, offsetTime = 0.0;
};
// Global because the slots hold plain function pointers with no room for a context. The fixture
// empties it before each test.
std::vector<SlotCall> slotCalls;

// Each N yields a separate function with the slot's signature. The recorded name therefore tells
// which slot the dispatcher really went through, even among slots that share a signature.
template <int N>
void recordMethod(BlockRecord*) {
  static const char* const names[] = {"mdlSetWorkWidths",
                                      "mdlCheckParameters",
                                      "mdlDQE",
                                      "mdlSetDefaultPortDimensionInfo",
                                      "mdlSetDefaultPortDataTypes",
                                      "mdlSetDefaultPortComplexSignals",
                                      "mdlInitializeConditions",
                                      "mdlStart"};
  slotCalls.push_back({names[N]});
}
// Serves the width, data type, complexity and frame methods alike, as all of them take a port and
// one integer.
template <int N>
void recordValue(BlockRecord*, int32_t port, int32_t value) {
  static const char* const names[] = {
      "mdlSetInputPortDataType", "mdlSetOutputPortDataType",     "inputSizing(width)",
      "outputSizing(width)",     "mdlSetInputPortComplexSignal", "mdlSetOutputPortComplexSignal",
      "mdlSetInputPortFrameData"};
  slotCalls.push_back({names[N], port, value});
}
template <int N>
void recordDims(BlockRecord*, int32_t port, const PortDimsDesc* desc) {
  static const char* const names[] = {"inputSizing(dims)", "outputSizing(dims)"};
  // Keeps the pointer itself, not a copy of the description, so that the test can check for
  // identity.
  slotCalls.push_back({names[N], port, 0, desc});
}
template <int N>
void recordSampleTime(BlockRecord*, int32_t port, double sampleTime, double offsetTime) {
  static const char* const names[] = {"mdlSetInputPortSampleTime", "mdlSetOutputPortSampleTime"};
  slotCalls.push_back({names[N], port, 0, nullptr, sampleTime, offsetTime});
}

// A record on which the real direct-bound methods run harmlessly: three
// parameters at 0 (variance, non-running), one scalar input, one output.
class Dispatch : public testing::Test {
 protected:
  Dispatch() : host(kobFunction) {
    slotCalls.clear();
    host.setParamValues({0.0, 0.0, 0.0});
    host.setNumInputPorts(1);
    host.setNumOutputPorts(1);
    host.setInputDims(0, plenvask::kit::Dims::vector(1));
    host.setOutputDims(0, plenvask::kit::Dims::vector(1));
    host.allocateSignals();
  }

  void fillSlots(bool dimsMethods) {
    BlockRecord* S = host.record();
    S->mdlSetWorkWidths = recordMethod<0>;
    S->mdlCheckParameters = recordMethod<1>;
    S->mdlDQE = recordMethod<2>;
    S->auxMethods->mdlSetDefaultPortDimensionInfo = recordMethod<3>;
    S->auxMethods->mdlSetDefaultPortDataTypes = recordMethod<4>;
    S->auxMethods->mdlSetDefaultPortComplexSignals = recordMethod<5>;
    S->mdlInitializeConditions = recordMethod<6>;  // tested, never called
    S->mdlStart = recordMethod<7>;                 // tested, never called
    S->mdlSetInputPortDataType = recordValue<0>;
    S->mdlSetOutputPortDataType = recordValue<1>;
    // The sizing slots can hold either kind of method, with different signatures. The one stored
    // here has to agree with the dims bit in portFlags, which tells the dispatcher which kind to
    // call.
    if (dimsMethods) {
      S->mdlSetInputPortDimensionInfo.dims = recordDims<0>;
      S->mdlSetOutputPortDimensionInfo.dims = recordDims<1>;
    } else {
      S->mdlSetInputPortDimensionInfo.width = recordValue<2>;
      S->mdlSetOutputPortDimensionInfo.width = recordValue<3>;
    }
    S->mdlSetInputPortComplexSignal = recordValue<4>;
    S->mdlSetOutputPortComplexSignal = recordValue<5>;
    S->auxMethods->mdlSetInputPortFrameData = recordValue<6>;
    S->mdlSetInputPortSampleTime = recordSampleTime<0>;
    S->mdlSetOutputPortSampleTime = recordSampleTime<1>;
  }

  void setDimsBit(bool set) {
    int32_t& flags = host.record()->sizes.portFlags;
    // Changes this one bit and keeps the others in portFlags as they were.
    flags = set ? (flags | PORT_FLAG_DIMS_METHODS) : (flags & ~PORT_FLAG_DIMS_METHODS);
  }

  BlockHost host;
};

constexpr const char* INVALID = "Invalid flag encountered in plenvask";
constexpr const char* VAR_HIT =
    "To have a variable sample time, you must define MDL_GET_TIME_OF_NEXT_VAR_HIT and add a "
    "mdlGetTimeOfNextVarHit routine";
constexpr const char* ZERO_CROSSINGS =
    "To have nonsampled zero crossings, you must define MDL_ZERO_CROSSINGS and have a "
    "mdlZeroCrossings routine";

// Says which arguments the test verifies after the call; None means that not even the port is
// looked at.
enum class Args { None, Value, Dims, SampleTime };

// One flag: the slot it reaches when its condition holds (empty: a direct
// method, whose effect is the message in directMessage), and the message when
// the condition fails.
struct FlagRow {
  int flag;
  const char* slot;  // recorded slot name, or "" for direct / invalid flags
  Args args;
  const char* emptyMessage;  // stored when the slot is empty or the bit is wrong; null: none
  int needsDimsBit;          // 1: needs bit 0 set; 0: needs it clear; -1: bit ignored
  const char* directMessage = nullptr;  // message of a direct method (null: none)
};

// Rows with an empty slot name stand for direct methods and invalid flags. Their message is taken
// from directMessage, because their condition holds whatever the slots contain; 102 and 117 are
// the exception, as they need a filled slot although the recorded method is never called. Flags
// 115/116 and 126/127 are the width and dims forms of the same two sizing slots, told apart by bit
// 0.
const FlagRow FLAG_ROWS[] = {
    {100, "", Args::None, INVALID, -1, INVALID},
    {101, "", Args::None, nullptr, -1},
    {102, "", Args::None, "Unexpected call to mdlInitializeConditions", -1},
    {103, "", Args::None, VAR_HIT, -1, VAR_HIT},
    {104, "", Args::None, nullptr, -1},
    {105, "", Args::None, INVALID, -1, INVALID},
    {106, "", Args::None, INVALID, -1, INVALID},
    {107, "", Args::None, nullptr, -1},
    {108, "", Args::None, ZERO_CROSSINGS, -1, ZERO_CROSSINGS},
    {109, "", Args::None, INVALID, -1, INVALID},
    {110, "", Args::None, INVALID, -1, INVALID},
    {111, "mdlSetWorkWidths", Args::None, "Unexpected call to mdlSetWorkWidths", -1},
    {112, "mdlCheckParameters", Args::None, "Unexpected call to mdlCheckParameters", -1},
    {113, "mdlSetInputPortDataType", Args::Value, "Unexpected call to mdlSetInputPortDataType", -1},
    {114, "mdlSetOutputPortDataType", Args::Value, "Unexpected call to mdlSetOutputPortDataType",
     -1},
    {115, "inputSizing(width)", Args::Value, "Unexpected call to mdlSetInputPortWidth", 0},
    {116, "outputSizing(width)", Args::Value, "Unexpected call to mdlSetOutputPortWidth", 0},
    {117, "", Args::None, "Unexpected call to mdlStart", -1},
    {118, "", Args::None, INVALID, -1, INVALID},
    {119, "mdlDQE", Args::None, "Unexpected call to mdlDQE", -1},
    {120, "mdlSetInputPortComplexSignal", Args::Value,
     "Unexpected call to mdlSetInputPortComplexSignal", -1},
    {121, "mdlSetOutputPortComplexSignal", Args::Value,
     "Unexpected call to mdlSetOutputPortComplexSignal", -1},
    {122, "mdlSetInputPortSampleTime", Args::SampleTime,
     "Unexpected call to mdlSetInputPortSampleTime", -1},
    {123, "mdlSetOutputPortSampleTime", Args::SampleTime,
     "Unexpected call to mdlSetOutputPortSampleTime", -1},
    {124, "", Args::None, INVALID, -1, INVALID},
    {125, "", Args::None, INVALID, -1, INVALID},
    {126, "inputSizing(dims)", Args::Dims, "Unexpected call to mdlSetInputPortDimensionInfo", 1},
    {127, "outputSizing(dims)", Args::Dims, "Unexpected call to mdlSetOutputPortDimensionInfo", 1},
    {128, "mdlSetInputPortFrameData", Args::Value, "Unexpected call to mdlSetInputPortFrameData",
     -1},
    {129, "", Args::None, INVALID, -1, INVALID},
    {130, "", Args::None, INVALID, -1, INVALID},
    {131, "mdlSetDefaultPortDimensionInfo", Args::None,
     "Unexpected call to mdlSetDefaultPortDimensionInfo", -1},
    {132, "mdlSetDefaultPortDataTypes", Args::None, "Unexpected call to mdlSetDefaultPortDataTypes",
     -1},
    {133, "mdlSetDefaultPortComplexSignals", Args::None,
     "Unexpected call to mdlSetDefaultPortComplexSignals", -1},
    {134, "", Args::None, INVALID, -1, INVALID},
};

struct FlagCase {
  FlagRow row;
  bool slotsFilled;
  bool dimsBit;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
  *os << "flag " << c.row.flag << (c.slotsFilled ? ", slots filled" : ", slots empty")
      << (c.dimsBit ? ", bit 0 set" : ", bit 0 clear");
}

// Crosses every row with filled or empty slots and with bit 0 set or clear, giving 35 x 4 = 140
// cases. Rows that ignore the bit are run both ways to show that it makes no difference to them.
std::vector<FlagCase> allFlagCases() {
  std::vector<FlagCase> cases;
  for (const FlagRow& row : FLAG_ROWS)
    for (bool filled : {true, false})
      for (bool bit : {true, false}) cases.push_back({row, filled, bit});
  return cases;
}

class FlagTable : public Dispatch, public testing::WithParamInterface<FlagCase> {};

TEST_P(FlagTable, DispatchesOrStoresTheRowsMessage) {
  const FlagCase& c = GetParam();
  const FlagRow& row = c.row;
  // The same dimsBit selects the stored method and the flag bit, so a filled sizing slot is never
  // called through the wrong signature.
  if (c.slotsFilled) fillSlots(c.dimsBit);
  setDimsBit(c.dimsBit);
  // Set for every case, although only rows with Args::Value check that it arrives.
  host.record()->services->portValueArg = 42;

  plenvask::kit::CallOutcome outcome;
  // Only the address is compared later, so the contents do not matter. The description has to
  // outlive the call and the comparison, hence its place in the test body.
  PortDimsDesc desc{6, 2, nullptr, nullptr};
  if (row.args == Args::SampleTime) {
    outcome = host.callWithSampleTime(row.flag, 3, 0.25, 0.125);
  } else if (row.args == Args::Dims) {
    host.record()->services->portDimsArg = &desc;
    outcome = host.call(row.flag, 3);
  } else {
    // The record has one input port, yet 3 is passed: the recording methods touch no port data,
    // and a number unlike the default shows that callArg is handed on unchanged.
    outcome = host.call(row.flag, 3);
  }

  const bool directFlag = std::string(row.slot).empty();
  const bool bitOk = row.needsDimsBit < 0 || row.needsDimsBit == (c.dimsBit ? 1 : 0);
  // Works out from the row what should happen. Flag 126 with filled slots and bit 0 clear has its
  // slot filled but the wrong bit, so the condition fails and the "Unexpected call" message is
  // expected. Flag 117 with filled slots holds, and then counts as a direct method.
  const bool conditionHolds =
      (c.slotsFilled || (directFlag && row.flag != 102 && row.flag != 117)) && bitOk;
  const std::string label = "flag " + std::to_string(row.flag) +
                            (c.slotsFilled ? ", slots filled" : ", slots empty") +
                            (c.dimsBit ? ", bit 0 set" : ", bit 0 clear");
  EXPECT_FALSE(outcome.raised) << label;

  // A failed condition must leave only the row's message; any recorded call means that a method
  // ran when it should not have.
  if (!conditionHolds) {
    EXPECT_EQ(outcome.errorMessage, row.emptyMessage != nullptr ? row.emptyMessage : "") << label;
    EXPECT_TRUE(slotCalls.empty()) << label;
    return;
  }
  if (directFlag) {
    EXPECT_EQ(outcome.errorMessage, row.directMessage != nullptr ? row.directMessage : "") << label;
    EXPECT_TRUE(slotCalls.empty()) << label << ": a direct method must not go through a slot";
    return;
  }
  EXPECT_FALSE(outcome.hasErrorMessage) << label << ": " << outcome.errorMessage;
  // Must be an assertion that ends the test, because the next line reads the first element.
  // Exactly one entry also rules out a second method being called for the same flag.
  ASSERT_EQ(slotCalls.size(), 1u) << label;
  const SlotCall& call = slotCalls[0];
  EXPECT_EQ(call.slot, row.slot) << label;
  if (row.args != Args::None) {
    EXPECT_EQ(call.port, 3) << label << ": port from callArg";
  }
  if (row.args == Args::Value) {
    EXPECT_EQ(call.value, 42) << label << ": value from portValueArg";
  }
  if (row.args == Args::Dims) {
    EXPECT_EQ(call.desc, &desc) << label << ": desc from portDimsArg";
  }
  if (row.args == Args::SampleTime) {
    EXPECT_EQ(call.sampleTime, 0.25) << label;
    EXPECT_EQ(call.offsetTime, 0.125) << label;
  }
}

INSTANTIATE_TEST_SUITE_P(Flags100To134, FlagTable, testing::ValuesIn(allFlagCases()),
                         [](const testing::TestParamInfo<FlagCase>& p) {
                           // Gives names such as Flag115FilledBit0Clear, unique because they
                           // contain all three things that vary.
                           return "Flag" + std::to_string(p.param.row.flag) +
                                  (p.param.slotsFilled ? "Filled" : "Empty") +
                                  (p.param.dimsBit ? "Bit0Set" : "Bit0Clear");
                         });

struct FlagValueCase {
  double flag;
  const char* expected;  // "" for no message
};
void PrintTo(const FlagValueCase& c, std::ostream* os) {
  *os << "FLAG " << c.flag;
}

class FlagValues : public Dispatch, public testing::WithParamInterface<FlagValueCase> {};

// The flag is a double that loses its fraction: 104.9 acts as 104 and 107.99 as 107, both without
// a message, while 0.5 becomes 0, which is no known flag. The value 1e300 does not fit an int at
// all, and C++ leaves a plain conversion of it undefined; the invalid flag message is expected
// there too.
TEST_P(FlagValues, AreTruncatedTowardZero) {
  const FlagValueCase& c = GetParam();
  EXPECT_EQ(host.call(c.flag).errorMessage, c.expected) << "FLAG " << c.flag;
}

INSTANTIATE_TEST_SUITE_P(Truncation, FlagValues,
                         testing::Values(FlagValueCase{104.9, ""}, FlagValueCase{-101.0, INVALID},
                                         FlagValueCase{0.5, INVALID}, FlagValueCase{107.99, ""},
                                         FlagValueCase{1e300, INVALID}),
                         [](const testing::TestParamInfo<FlagValueCase>& p) {
                           // The printed number can contain a point, a minus or a plus sign, which
                           // test names may not, so 104.9 becomes Flag104_9. The cast to unsigned
                           // char is needed because isalnum is undefined for negative characters.
                           std::string name = "Flag" + testing::PrintToString(p.param.flag);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Calls the helper directly, since its result is not visible in a dispatched call. The values -1,
// 0 and 3 stand for the callArgs that all map to task 0.
TEST(OutputTask, IsMinusTwoOnlyForCallArgMinusTwo) {
  EXPECT_EQ(outputTask(-2), -2);
  for (int32_t callArg : {-1, 0, 3}) EXPECT_EQ(outputTask(callArg), 0) << "callArg " << callArg;
}

TEST_F(Dispatch, FinishLeavesAnEarlierMessageInPlace) {
  static const char* const earlier = "an earlier message";
  host.record()->errorMessage = earlier;
  host.call(107);
  // Compares pointers, so the flag must neither clear the message nor replace it with another one.
  EXPECT_EQ(host.record()->errorMessage, earlier);
}

TEST_F(Dispatch, FlagArrayThatHoldsNoDoubleIsAnInvalidFlag) {
  // qyGetPr returns null for any class but double, so an int32 array offers no flag value to read.
  plenvask::kit::Array flag = plenvask::kit::makeArray(1, 1, QY_CLASS_INT32);
  ArrayHandle left[2] = {nullptr, reinterpret_cast<ArrayHandle>(host.record())};
  ArrayHandle right[4] = {nullptr, nullptr, nullptr, flag.get()};
  // Calls kobFunction directly because host.call takes the flag as a number, which leaves no way
  // to pass an array of another class. The record travels in left[1] and the flag array in
  // right[3].
  kobFunction(-1, left, 4, right);
  EXPECT_STREQ(host.errorMessage(), INVALID);
}

}  // namespace
