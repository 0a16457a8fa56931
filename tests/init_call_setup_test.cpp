// The sizes vector after the block's own set-up, in host calls and in direct
// calls that bring no host record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block/block_methods.h"
#include "entry/init_call.h"
#include "entry/plenvask.h"
#include "kit/block_host.h"

namespace {

using plenvask::kit::Array;
using plenvask::kit::BlockHost;
using plenvask::kit::InitOutcome;
using plenvask::kit::invokeEntry;
using plenvask::kit::makeScalar;

// Checks what set-up writes into the 38-element sizes vector, with and without a host record. Host
// calls go through BlockHost and return the declared ports, sample times and options, or the
// message of a refused parameter. Direct calls pass no record, so set-up stops early and the
// vector keeps only the parameter count, the version and one option. The last tests call
// createPrivateBlockRecord and then mdlSetUpSizes themselves, because the message left on a
// private record does not show in the entry's outcome.
constexpr const char* NO_PARAM_CHECK =
    "Parameters passed to S-Function, but mdlCheckParameters not present.";

// ---- Host call --------------------------------------------------------------

struct HostSetUpCase {
  const char* label;
  std::vector<double> params;  // ARG_FCN, ARG_RUNNING, ARG_RESET_PORT
  // Inputs come before outputs here, the reverse of their order in the vector: a row with 2, 1
  // means two inputs and one output.
  double inputPorts;           // element 3
  double outputPorts;          // element 2
  double numSampleTimes;       // element 6
  double options;              // element 23
  const char* message;         // left in errorMessage; "" for none
};

class HostSetUp : public testing::TestWithParam<HostSetUpCase> {};

TEST_P(HostSetUp, AnswersWithWhatSetUpDeclared) {
  const HostSetUpCase& c = GetParam();
  BlockHost host(kobFunction);
  std::vector<Array> params;
  for (double value : c.params) params.push_back(makeScalar(value));
  // The parameters must be in place before initialise, since set-up reads them to decide the
  // ports.
  host.setParams(std::move(params));
  const InitOutcome outcome = host.initialise();
  ASSERT_FALSE(outcome.raised) << c.label << ": " << outcome.raisedText;
  // A refused parameter is not a raise: the call returns normally, with the reason in errorMessage
  // and a full-length vector.
  EXPECT_EQ(outcome.errorMessage, c.message) << c.label;
  ASSERT_EQ(outcome.sizes.size(), 38u) << c.label;
  EXPECT_EQ(outcome.sizes[2], c.outputPorts) << c.label << ": output ports";
  EXPECT_EQ(outcome.sizes[3], c.inputPorts) << c.label << ": input ports";
  EXPECT_EQ(outcome.sizes[6], c.numSampleTimes) << c.label << ": sample times";
  // The same for every row, the refused one included, so the parameter count and the version do
  // not depend on the parameters being accepted.
  EXPECT_EQ(outcome.sizes[7], 3.0) << c.label << ": declared parameters";
  EXPECT_EQ(outcome.sizes[19], 5200229.0) << c.label << ": version";
  EXPECT_EQ(outcome.sizes[23], c.options) << c.label << ": options";
}

// The two parts share no bit, so the value is their sum: 524290 + 8192 = 532482.
constexpr double SET_UP_OPTIONS = 532482.0;  // 0x80002 | 0x2000
// What remains when set-up stops before declaring its own options.
constexpr double INIT_OPTION_ONLY = 8192.0;  // 0x2000

INSTANTIATE_TEST_SUITE_P(
    Table, HostSetUp,
    testing::Values(
        HostSetUpCase{"NonRunning", {0, 0, 0}, 1, 1, -1, SET_UP_OPTIONS, ""},
        HostSetUpCase{"NonRunningResetFlagIgnored", {1, 0, 1}, 1, 1, -1, SET_UP_OPTIONS, ""},
        HostSetUpCase{"RunningWithoutReset", {0, 1, 0}, 1, 1, -1, SET_UP_OPTIONS, ""},
        HostSetUpCase{"RunningWithReset", {1, 1, 1}, 2, 1, -1, SET_UP_OPTIONS, ""},
        // A refused parameter stops set-up; the vector still comes back.
        HostSetUpCase{"RefusedParameter",
                      {2, 0, 0},
                      0,
                      0,
                      0,
                      INIT_OPTION_ONLY,
                      "Fcn parameter must be 0 (variance) or 1 (standard deviation) only."}),
    [](const testing::TestParamInfo<HostSetUpCase>& p) { return std::string(p.param.label); });

// ---- Direct call --------------------------------------------------------------

class DirectCall : public testing::TestWithParam<int32_t> {};

TEST_P(DirectCall, AnswersFromAPrivateRecordWithoutReporting) {
  const int32_t numRightArgs = GetParam();
  // An ordinary 1-by-1 zero stands where a host would pass its record, so the entry has to fall
  // back on a private one.
  Array notARecord = makeScalar(0.0), flag = makeScalar(0.0);
  Array p0 = makeScalar(0.0), p1 = makeScalar(1.0), p2 = makeScalar(1.0);
  std::vector<const QyArray*> right = {nullptr, notARecord.get(), nullptr, flag.get()};
  // These values ask for running mode with a reset port, yet the port counts expected below stay
  // 0, because set-up stops before it looks at them.
  if (numRightArgs == 7) right.insert(right.end(), {p0.get(), p1.get(), p2.get()});
  const InitOutcome outcome = invokeEntry(kobFunction, 1, numRightArgs, right);
  ASSERT_FALSE(outcome.raised) << numRightArgs << " right args: " << outcome.raisedText;
  EXPECT_TRUE(outcome.warnings.empty()) << numRightArgs << " right args";
  ASSERT_EQ(outcome.sizes.size(), 38u) << numRightArgs << " right args";
  for (int i = 0; i < 38; ++i) {
    // All 38 elements are compared, so a stray write anywhere in the vector fails the test, not
    // just a wrong value at 7, 19 or 23.
    const double expected = i == 7 ? 3.0 : i == 19 ? 5200229.0 : i == 23 ? 8192.0 : 0.0;
    EXPECT_EQ(outcome.sizes[i], expected) << numRightArgs << " right args, element " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(RightArgs, DirectCall, testing::Values(4, 7),
                         [](const testing::TestParamInfo<int32_t>& p) {
                           return std::to_string(p.param) + "RightArgs";
                         });

// Set-up on a private record: without a parameter check it stops after the
// count. The message it leaves with three parameters is never reported.
class PrivateSetUp : public testing::Test {
 protected:
  // Opened before a test creates its record, which the tests never free themselves. A test's local
  // arrays are destroyed before the fixture's destructor closes the scope, even when an ASSERT
  // ends the test early.
  PrivateSetUp() : scope_(qyOpenScope()) {}
  ~PrivateSetUp() override { qyCloseScope(scope_); }

 private:
  QyScope* scope_;
};

TEST_F(PrivateSetUp, SevenRightArgsLeaveTheMissingCheckMessage) {
  Array flag = makeScalar(0.0), p0 = makeScalar(0.0), p1 = makeScalar(1.0), p2 = makeScalar(1.0);
  // Seven arguments are the four fixed places plus three parameters; the second place, where a
  // host's record would go, is null.
  const ArrayHandle right[7] = {nullptr,  nullptr,  nullptr, flag.get(),
                                p0.get(), p1.get(), p2.get()};
  BlockRecord* S = createPrivateBlockRecord(7, right);
  ASSERT_NE(S, nullptr);
  mdlSetUpSizes(S);
  EXPECT_STREQ(S->errorMessage, NO_PARAM_CHECK);
  // The count is declared before set-up stops, so it is present although the message was left.
  EXPECT_EQ(S->sizes.numParams, 3);
  EXPECT_EQ(S->sizes.numInputPorts, 0) << "the port-count services are never called";
  EXPECT_EQ(S->sizes.portFlags, 0);
}

TEST_F(PrivateSetUp, FourRightArgsLeaveNoMessage) {
  Array flag = makeScalar(0.0);
  const ArrayHandle right[4] = {nullptr, nullptr, nullptr, flag.get()};
  BlockRecord* S = createPrivateBlockRecord(4, right);
  ASSERT_NE(S, nullptr);
  mdlSetUpSizes(S);
  // Without parameters there is nothing to check, so no message is left, but set-up still stops
  // before the ports.
  EXPECT_EQ(S->errorMessage, nullptr);
  // The declared count stays 3 although no parameter was passed: it is what the block expects, not
  // what it received.
  EXPECT_EQ(S->sizes.numParams, 3);
  EXPECT_EQ(S->sizes.numInputPorts, 0);
}

}  // namespace
