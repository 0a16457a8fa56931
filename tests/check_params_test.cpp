// The parameter check refuses anything but a real, full 1 x 1 double holding
// exactly 0 or 1, with the message of the first bad parameter; the parameter
// count declaration runs the check only when the host passed that many.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "block_slots.h"
#include "entry/plenvask.h"
#include "glue/dialog_params.h"
#include "kit/block_host.h"

namespace {

using plenvask::kit::Array;
using plenvask::kit::BlockHost;
using plenvask::kit::makeArray;
using plenvask::kit::makeDoubleMatrix;
using plenvask::kit::makeScalar;

// Feeds dialog parameters to the block in two ways and compares the message left in its record.
// The first group installs the block's methods, hands over three parameters and calls the check by
// its host flag, varying one parameter or two at a time. The second group calls
// ssSetNumDialogParams directly, with a check slot that is empty, a marker or the real method, so
// that the message shows whether the check ran. Parameters are passed as Fcn, Running, ResetPort,
// but they are checked in another order.
constexpr const char* FCN_MESSAGE =
    "Fcn parameter must be 0 (variance) or 1 (standard deviation) only.";
constexpr const char* RESET_MESSAGE = "Reset inport flag must be 0 or 1.";
constexpr const char* RUNNING_MESSAGE = "Parameter must be 0 (non-running) or 1 (running) only.";
constexpr double INF = std::numeric_limits<double>::infinity();

// A 1 x 1 array of cls whose single element holds one.
template <class T>
Array oneOfClass(QyClass cls) {
  // T must match the element type of cls, because the write below goes through an untyped pointer
  // and nothing verifies the cast.
  Array array = makeArray(1, 1, cls);
  *static_cast<T*>(qyGetRealData(array.get())) = T(1);
  return array;
}

// Holds a function instead of a ready array, so each test builds a fresh array whose ownership it
// can pass on to the host.
struct ArrayCase {
  const char* label;
  std::function<Array()> make;
  bool valid;
};

// Each refused entry isolates one reason. The complex, sparse and wrong-class entries hold an
// allowed value, so only their kind can cause the refusal. Negative zero is accepted because it
// compares equal to 0, while NaN compares equal to nothing.
const ArrayCase ARRAY_CASES[] = {
    {"Zero", [] { return makeScalar(0.0); }, true},
    {"One", [] { return makeScalar(1.0); }, true},
    {"NegativeZero", [] { return makeScalar(-0.0); }, true},
    {"Half", [] { return makeScalar(0.5); }, false},
    {"Two", [] { return makeScalar(2.0); }, false},
    {"MinusOne", [] { return makeScalar(-1.0); }, false},
    {"PlusInf", [] { return makeScalar(INF); }, false},
    {"MinusInf", [] { return makeScalar(-INF); }, false},
    {"NaN", [] { return makeScalar(std::nan("")); }, false},
    {"Empty", [] { return makeDoubleMatrix(0, 0); }, false},
    {"RowZeroOne",
     [] {
       // Both elements are allowed values, so the 1 x 2 shape alone must lead to the refusal.
       return makeDoubleMatrix(1, 2, {0.0, 1.0});
     },
     false},
    {"ColumnOneOne",
     [] {
       return makeDoubleMatrix(2, 1, {1.0, 1.0});
     },
     false},
    {"ComplexZero", [] { return makeArray(1, 1, QY_CLASS_DOUBLE, true); }, false},
    {"SparseZero", [] { return makeArray(1, 1, QY_CLASS_DOUBLE, false, true); }, false},
    {"SingleOne", [] { return oneOfClass<float>(QY_CLASS_SINGLE); }, false},
    {"Int32One", [] { return oneOfClass<int32_t>(QY_CLASS_INT32); }, false},
    {"Uint8One", [] { return oneOfClass<uint8_t>(QY_CLASS_UINT8); }, false},
    {"LogicalTrue", [] { return oneOfClass<uint8_t>(QY_CLASS_LOGICAL); }, false},
    {"CharOne", [] { return Array(qyCreateString("1")); }, false},
};

struct ParamSlot {
  const char* name;
  int32_t index;
  const char* message;
};
const ParamSlot PARAM_SLOTS[] = {
    {"Fcn", 0, FCN_MESSAGE}, {"Running", 1, RUNNING_MESSAGE}, {"ResetPort", 2, RESET_MESSAGE}};

class CheckParameters : public testing::Test {
 protected:
  // Fills the method slots by hand, since no initialisation call is made here. With an empty slot
  // the check flag would store the dispatcher's "Unexpected call" message instead.
  CheckParameters() : host(kobFunction) { installBlockMethods(host.record()); }

  // The three parameters at 0, except the one at index, which is array.
  void setParamsWith(int32_t index, Array array) {
    std::vector<Array> params;
    // The move happens at most once, as only one i can equal index. The other two parameters stay
    // at the valid value 0, so any message comes from the array under test.
    for (int32_t i = 0; i < 3; ++i) params.push_back(i == index ? std::move(array) : makeScalar(0));
    host.setParams(std::move(params));
  }

  BlockHost host;
};

class CheckOneArray : public CheckParameters,
                      public testing::WithParamInterface<std::tuple<ArrayCase, ParamSlot>> {};

TEST_P(CheckOneArray, StoresTheParametersMessageUnlessItIsZeroOrOne) {
  const auto& [array, slot] = GetParam();
  setParamsWith(slot.index, array.make());
  // An empty string stands for no message at all.
  const std::string expected = array.valid ? "" : slot.message;
  EXPECT_EQ(host.call(FLAG_CHECK_PARAMETERS).errorMessage, expected)
      << array.label << " as the " << slot.name << " parameter";
}

INSTANTIATE_TEST_SUITE_P(Arrays, CheckOneArray,
                         testing::Combine(testing::ValuesIn(ARRAY_CASES),
                                          testing::ValuesIn(PARAM_SLOTS)),
                         [](const auto& p) {
                           // Builds names such as HalfAsRunning; the labels must stay alphanumeric
                           // and distinct for the framework to accept them.
                           return std::string(std::get<0>(p.param).label) + "As" +
                                  std::get<1>(p.param).name;
                         });

struct OrderCase {
  const char* label;
  double fcn, running, resetPort;
  const char* expected;
};

class CheckOrder : public CheckParameters, public testing::WithParamInterface<OrderCase> {};

TEST_P(CheckOrder, ReportsFcnThenResetPortThenRunning) {
  const OrderCase& c = GetParam();
  // Values go in by parameter index, which is not the order of checking. With {0, 3, 3} both
  // Running (index 1) and ResetPort (index 2) are bad, and the message expected is that of
  // ResetPort. The case {1, 0, 2} has a single bad value and shows that the reset flag is checked
  // even in non-running mode.
  host.setParamValues({c.fcn, c.running, c.resetPort});
  EXPECT_EQ(host.call(FLAG_CHECK_PARAMETERS).errorMessage, c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(TwoBad, CheckOrder,
                         testing::Values(OrderCase{"FcnAndRunning", 3, 3, 0, FCN_MESSAGE},
                                         OrderCase{"FcnAndResetPort", 3, 0, 3, FCN_MESSAGE},
                                         OrderCase{"RunningAndResetPort", 0, 3, 3, RESET_MESSAGE},
                                         OrderCase{"ResetPortInNonRunningMode", 1, 0, 2,
                                                   RESET_MESSAGE}),
                         [](const auto& p) { return std::string(p.param.label); });

TEST_F(CheckParameters, ValidParametersLeaveAnEarlierMessageInPlace) {
  static const char* const earlier = "an earlier message";
  host.setParamValues({1, 1, 1});
  host.record()->errorMessage = earlier;
  host.call(FLAG_CHECK_PARAMETERS);
  // Compares pointers, not texts: a successful check must leave the field untouched, neither
  // clearing it nor storing anything else.
  EXPECT_EQ(host.errorMessage(), earlier);
}

TEST_F(CheckParameters, AParameterTheHostDidNotPassIsRefusedWithoutReadingIt) {
  // Both given values are valid, so the check gets as far as the absent third parameter, whose
  // message is expected.
  host.setParamValues({0, 0});
  EXPECT_EQ(host.call(FLAG_CHECK_PARAMETERS).errorMessage, RESET_MESSAGE);
}

// ssSetNumDialogParams: the count stored, the result, and the message left.
constexpr const char* CHECK_RAN = "the parameter check ran";
// Stands in for the real check and leaves a text that no other path produces. It writes through
// rootRecord while the test reads S, so both must lead to the same record.
void markCheckRan(BlockRecord* S) {
  S->rootRecord->errorMessage = CHECK_RAN;
}

enum class Slot { Empty, Marker, Real };

struct DeclareCase {
  const char* label;
  int32_t count;
  std::vector<double> given;
  Slot slot;
  bool result;
  const char* message;  // "" for none
};

class DeclareParamCount : public testing::TestWithParam<DeclareCase> {};

// The count is stored even when it does not match, as with -1. In the mismatch cases the marker
// sits in the slot, so an empty message proves that it was not called. Declaring none with none
// given succeeds, again without running the check.
TEST_P(DeclareParamCount, StoresTheCountAndChecksOnlyAMatchingSet) {
  const DeclareCase& c = GetParam();
  BlockHost host(kobFunction);
  std::vector<Array> params;
  for (double value : c.given) params.push_back(makeScalar(value));
  host.setParams(std::move(params));
  BlockRecord* S = host.record();
  S->mdlCheckParameters = c.slot == Slot::Marker ? markCheckRan
                          : c.slot == Slot::Real ? mdlCheckParameters
                                                 : nullptr;

  // With three declared and three given, the result is true only if the check leaves no message;
  // the marker always leaves one, so its case expects false.
  EXPECT_EQ(ssSetNumDialogParams(S, c.count), c.result) << c.label;
  EXPECT_EQ(S->sizes.numParams, c.count) << c.label;
  // A null message is turned into "" first, because a std::string cannot be built from a null
  // pointer.
  EXPECT_EQ(std::string(S->errorMessage != nullptr ? S->errorMessage : ""), c.message) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeclareParamCount,
    testing::Values(
        DeclareCase{"ThreeDeclaredTwoGiven", 3, {0, 0}, Slot::Marker, false, ""},
        DeclareCase{"ThreeDeclaredFourGiven", 3, {0, 0, 0, 0}, Slot::Marker, false, ""},
        DeclareCase{"NoneDeclaredNoneGiven", 0, {}, Slot::Marker, true, ""},
        DeclareCase{"NoneDeclaredThreeGiven", 0, {0, 0, 0}, Slot::Marker, false, ""},
        DeclareCase{"NegativeCount", -1, {}, Slot::Marker, false, ""},
        DeclareCase{"MatchingWithoutCheck",
                    3,
                    {0, 0, 0},
                    Slot::Empty,
                    false,
                    "Parameters passed to S-Function, but mdlCheckParameters not present."},
        DeclareCase{"MatchingCheckRuns", 3, {0, 0, 0}, Slot::Marker, false, CHECK_RAN},
        DeclareCase{"MatchingValid", 3, {1, 0, 1}, Slot::Real, true, ""},
        DeclareCase{"MatchingRefused", 3, {0, 0.5, 0}, Slot::Real, false, RUNNING_MESSAGE}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
