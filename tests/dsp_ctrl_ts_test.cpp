// Port sample times: proposals (flags 122 and 123) are stored and handed on to
// inherited ports; flag 101 checks outputs and control inputs against the
// signal input.
#include "helpers/dsp_ctrl_ts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "entry/plenvask.h"
#include "kit/block_host.h"

namespace {

using plenvask::kit::BlockHost;

// Stands in the tables below both as a rate that counts as inherited when one is proposed and as
// one that passes the comparisons of flag 101. Since NaN does not equal itself, a stored NaN can
// only be checked through its bits.
const double NaN = std::numeric_limits<double>::quiet_NaN();

struct Rate {
  double sampleTime;
  double offsetTime;
};
// The offset is zero here, so a case where an inherited sample time comes with another offset
// spells the pair out, as in {INHERITED_ST, 0.1}.
const Rate INHERITED{INHERITED_ST, 0.0};

// Sample time and offset of every input and output port.
struct Ports {
  // The position in the vector is the zero-based port index: element 0 is the signal input, later
  // elements are control inputs.
  std::vector<Rate> inputs;
  std::vector<Rate> outputs;
};

// Comparing bits makes a NaN equal to an identical NaN, which == would not, and tells 0.0 from
// -0.0.
bool sameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Hexfloat prints the exact value, so two rates that differ only in the last bit also look
// different in a failure message; 0.5 appears as 0x1p-1.
std::string toString(const Rate& rate) {
  std::ostringstream text;
  text << std::hexfloat << rate.sampleTime << " / " << rate.offsetTime;
  return text.str();
}

constexpr const char* NOT_PORT_BASED =
    "S-Function must use PORT_BASED_SAMPLE_TIMES in order to be able to include dsp_ctrl_ts.";
constexpr const char* NO_INPUT = "Must have at least 1 input port to use 'dsp_ctrl_ts'.";
constexpr const char* NO_OUTPUT = "Must have at least 1 output port to use 'dsp_ctrl_ts'.";
constexpr const char* OUTPUT_INHERITED =
    "setRates: Given output port must have a non-inherited sample time.";
constexpr const char* INPUT_INHERITED =
    "setRates: Given input port must have a non-inherited sample time.";
// This text counts ports from 0, whereas CONTROL_DIFFERS below counts from 1: its "port 1" is
// index 0 and its "port 2" is index 1.
constexpr const char* ONLY_INPUT_0 = "setRates: May only be called for input port 0.";
constexpr const char* BAD_PORT = "Port index out of range in 'dsp_ctrl_ts'.";
constexpr const char* OUTPUTS_DIFFER =
    "Sample time of first input port and all output ports must be identical.";
constexpr const char* CONTROL_DIFFERS =
    "Sample time of control inputs (input port 2 and higher) must be identical to the sample "
    "time of the signal input (port 1).";

// Flags 122 and 123 carry a port index and a rate, so they go through callWithSampleTime; flag 101
// needs neither and goes through call.
constexpr int32_t SET_INPUT = 122;
constexpr int32_t SET_OUTPUT = 123;
constexpr int32_t CHECK = 101;

// A record with port-based sample times and the two proposal methods in
// their slots, as the initialisation call leaves them.
class SampleTimes : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so ports and messages carry over only between
  // calls made inside one test.
  SampleTimes() : host(kobFunction) {}

  // Fills the record by hand in place of the initialisation call. A test passes another
  // numSampleTimes, such as 1, to reach the refusal for blocks without port-based times.
  void setUpPorts(const Ports& ports, int32_t numSampleTimes = PORT_BASED_SAMPLE_TIMES) {
    BlockRecord* S = host.record();
    S->sizes.numSampleTimes = numSampleTimes;
    S->mdlSetInputPortSampleTime = mdlSetInputPortSampleTime;
    S->mdlSetOutputPortSampleTime = mdlSetOutputPortSampleTime;
    // The port counts are set first, because the loops below then reach the ports by index.
    host.setNumInputPorts(static_cast<int32_t>(ports.inputs.size()));
    host.setNumOutputPorts(static_cast<int32_t>(ports.outputs.size()));
    for (size_t i = 0; i < ports.inputs.size(); ++i) {
      host.input(static_cast<int32_t>(i)).sampleTime = ports.inputs[i].sampleTime;
      host.input(static_cast<int32_t>(i)).offsetTime = ports.inputs[i].offsetTime;
    }
    for (size_t i = 0; i < ports.outputs.size(); ++i) {
      host.output(static_cast<int32_t>(i)).sampleTime = ports.outputs[i].sampleTime;
      host.output(static_cast<int32_t>(i)).offsetTime = ports.outputs[i].offsetTime;
    }
  }

  // Every port's rate must match expected bit for bit (NaN included).
  void expectPorts(const Ports& expected, const std::string& label) {
    // The loop runs over the expected ports, so a case that lists none compares nothing here and
    // rests on its message alone. The port count itself is not checked.
    for (size_t i = 0; i < expected.inputs.size(); ++i) {
      const InputPortRecord& port = host.input(static_cast<int32_t>(i));
      const Rate actual{port.sampleTime, port.offsetTime};
      // EXPECT rather than ASSERT lets the loop go on, so one run reports each port that differs.
      EXPECT_TRUE(sameBits(actual.sampleTime, expected.inputs[i].sampleTime) &&
                  sameBits(actual.offsetTime, expected.inputs[i].offsetTime))
          << label << ": input port " << i << " holds " << toString(actual) << ", expected "
          << toString(expected.inputs[i]);
    }
    for (size_t i = 0; i < expected.outputs.size(); ++i) {
      const OutputPortRecord& port = host.output(static_cast<int32_t>(i));
      const Rate actual{port.sampleTime, port.offsetTime};
      EXPECT_TRUE(sameBits(actual.sampleTime, expected.outputs[i].sampleTime) &&
                  sameBits(actual.offsetTime, expected.outputs[i].offsetTime))
          << label << ": output port " << i << " holds " << toString(actual) << ", expected "
          << toString(expected.outputs[i]);
    }
  }

  BlockHost host;
};

// One proposal through flag 122 or 123: the ports before, the proposal, the
// message it must end with ("" for none) and the ports after.
struct ProposalCase {
  // Becomes part of the GoogleTest name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  Ports before;
  int32_t flag;
  // Zero-based, and out of range on purpose in the BAD_PORT cases: 1 with a single output, and -1
  // for an input.
  int32_t port;
  Rate proposal;
  const char* message;
  // Given in full even for refused proposals, because some refusals come after the proposal has
  // been stored and others before.
  Ports after;
  // Comes last with a default, so only the cases that need a block without port-based times have
  // to name it.
  int32_t numSampleTimes = PORT_BASED_SAMPLE_TIMES;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProposalCase; without it a failure would dump the raw bytes of the struct.
void PrintTo(const ProposalCase& c, std::ostream* os) {
  *os << c.name;
}

// The number of inputs decides the outcome. With one input, a proposal of 0.5 turns outputs of
// inherited, 0.2 and NaN into 0.5, 0.2 and 0.5, and even an inherited proposal is handed on. With
// two inputs, an inherited proposal for the signal input or an output is stored on its own port
// and then refused. An output proposal leaves a lone input inherited, but with two inputs it
// replaces the signal input's rate, even one already set to 0.2 / 0.3.
const ProposalCase PROPOSALS[] = {
    {"OneInputPassesSignalRateToInheritedOutputsOnly",
     {{INHERITED}, {INHERITED, {0.2, 0.0}, {NaN, 0.0}}},
     SET_INPUT,
     0,
     {0.5, 0.0},
     "",
     {{{0.5, 0.0}}, {{0.5, 0.0}, {0.2, 0.0}, {0.5, 0.0}}}},
    {"OneInputPassesInheritedProposalWithItsOffset",
     {{INHERITED}, {INHERITED, INHERITED}},
     SET_INPUT,
     0,
     {INHERITED_ST, 0.1},
     "",
     {{{INHERITED_ST, 0.1}}, {{INHERITED_ST, 0.1}, {INHERITED_ST, 0.1}}}},
    {"OneInputOutputProposalLeavesSignalInputInherited",
     {{INHERITED}, {INHERITED, INHERITED, INHERITED}},
     SET_OUTPUT,
     1,
     {0.5, 0.1},
     "",
     {{INHERITED}, {{0.5, 0.1}, {0.5, 0.1}, {0.5, 0.1}}}},
    {"ControlInputProposalStaysOnTheControlInput",
     {{INHERITED, INHERITED}, {INHERITED}},
     SET_INPUT,
     1,
     {0.5, 0.0},
     "",
     {{INHERITED, {0.5, 0.0}}, {INHERITED}}},
    {"SignalInputProposalReachesInheritedOutputsNotControlInput",
     {{INHERITED, INHERITED}, {INHERITED, {0.2, 0.0}}},
     SET_INPUT,
     0,
     {0.5, 0.1},
     "",
     {{{0.5, 0.1}, INHERITED}, {{0.5, 0.1}, {0.2, 0.0}}}},
    {"OutputProposalOverwritesSignalInputAndSparesControlInput",
     {{{0.2, 0.3}, {0.7, 0.0}}, {INHERITED, INHERITED}},
     SET_OUTPUT,
     0,
     {0.5, 0.0},
     "",
     {{{0.5, 0.0}, {0.7, 0.0}}, {{0.5, 0.0}, {0.5, 0.0}}}},
    {"InheritedOutputProposalIsStoredThenRefused",
     {{INHERITED, INHERITED}, {INHERITED, INHERITED}},
     SET_OUTPUT,
     0,
     {INHERITED_ST, 0.25},
     OUTPUT_INHERITED,
     {{INHERITED, INHERITED}, {{INHERITED_ST, 0.25}, INHERITED}}},
    {"InheritedSignalInputProposalIsStoredThenRefused",
     {{INHERITED, INHERITED}, {INHERITED}},
     SET_INPUT,
     0,
     {INHERITED_ST, 0.25},
     INPUT_INHERITED,
     {{{INHERITED_ST, 0.25}, INHERITED}, {INHERITED}}},
    {"NaNSignalInputProposalCountsAsInherited",
     {{INHERITED, INHERITED}, {INHERITED}},
     SET_INPUT,
     0,
     {NaN, 0.0},
     INPUT_INHERITED,
     {{{NaN, 0.0}, INHERITED}, {INHERITED}}},
    {"NotPortBasedStoresNothing",
     {{INHERITED}, {INHERITED}},
     SET_INPUT,
     0,
     {0.5, 0.0},
     NOT_PORT_BASED,
     {{INHERITED}, {INHERITED}},
     1},
    {"NotPortBasedIsTestedBeforePortCounts",
     {{}, {}},
     SET_INPUT,
     0,
     {0.5, 0.0},
     NOT_PORT_BASED,
     {{}, {}},
     1},
    {"NoPortsAtAllGetsTheInputMessage", {{}, {}}, SET_OUTPUT, 0, {0.5, 0.0}, NO_INPUT, {{}, {}}},
    {"NoInputPortGetsTheInputMessage",
     {{}, {INHERITED}},
     SET_OUTPUT,
     0,
     {0.5, 0.0},
     NO_INPUT,
     {{}, {INHERITED}}},
    {"NoOutputPortStoresNothing",
     {{INHERITED}, {}},
     SET_INPUT,
     0,
     {0.5, 0.0},
     NO_OUTPUT,
     {{INHERITED}, {}}},
    {"OutputIndexPastTheLastPortIsRefused",
     {{INHERITED}, {INHERITED}},
     SET_OUTPUT,
     1,
     {0.5, 0.0},
     BAD_PORT,
     {{INHERITED}, {INHERITED}}},
    {"NegativeInputIndexIsRefused",
     {{INHERITED, INHERITED}, {INHERITED}},
     SET_INPUT,
     -1,
     {0.5, 0.0},
     BAD_PORT,
     {{INHERITED, INHERITED}, {INHERITED}}},
};

// SampleTimes already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Proposal : public SampleTimes, public testing::WithParamInterface<ProposalCase> {};

TEST_P(Proposal, IsStoredAndHandedOnToInheritedPorts) {
  const ProposalCase& c = GetParam();
  setUpPorts(c.before, c.numSampleTimes);
  const auto outcome =
      host.callWithSampleTime(c.flag, c.port, c.proposal.sampleTime, c.proposal.offsetTime);
  EXPECT_EQ(outcome.errorMessage, c.message) << c.name;
  // Runs after refusals too, which tells a proposal stored and then refused from one refused
  // before anything was written.
  expectPorts(c.after, c.name);
}

// The generator names each test after its case instead of its index, so a single case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Flags122And123, Proposal, testing::ValuesIn(PROPOSALS),
                         [](const testing::TestParamInfo<ProposalCase>& p) {
                           return std::string(p.param.name);
                         });

// Flag 101 on ports as they stand: the message it must end with ("" for
// none); it never changes a port.
struct CheckCase {
  const char* name;
  // Serves as both the starting state and the expected state afterwards.
  Ports ports;
  const char* message;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

// Each failing row differs from the signal input in one sample time or offset, except the row on
// order, where output 0.2 and control input 1.0 both differ from 0.5 and the output message must
// win. A NaN on either side of an output comparison passes. Differing control inputs pass when
// their own sample time, or that of the signal input, is not strictly positive.
const CheckCase CHECKS[] = {
    {"MatchingPortsPass", {{{0.5, 0.1}, {0.5, 0.1}}, {{0.5, 0.1}, {0.5, 0.1}}}, ""},
    {"OutputWithOtherSampleTimeFails", {{{0.5, 0.0}}, {{0.5, 0.0}, {0.2, 0.0}}}, OUTPUTS_DIFFER},
    {"OutputWithOtherOffsetFails", {{{0.5, 0.0}}, {{0.5, 0.1}}}, OUTPUTS_DIFFER},
    {"NaNOutputSampleTimeMatches", {{{0.5, 0.0}}, {{NaN, 0.0}}}, ""},
    {"NaNOutputOffsetMatches", {{{0.5, 0.0}}, {{0.5, NaN}}}, ""},
    {"NaNSignalInputMatchesAnyOutput", {{{NaN, 0.0}}, {{0.3, 0.0}}}, ""},
    {"ZeroControlInputIsNotCompared", {{{0.5, 0.0}, {0.0, 0.0}}, {{0.5, 0.0}}}, ""},
    {"InheritedControlInputIsNotCompared", {{{0.5, 0.0}, INHERITED}, {{0.5, 0.0}}}, ""},
    {"NaNControlInputIsNotCompared", {{{0.5, 0.0}, {NaN, 0.0}}, {{0.5, 0.0}}}, ""},
    {"ZeroSignalInputSkipsControlInputs", {{{0.0, 0.0}, {0.5, 0.0}}, {{0.0, 0.0}}}, ""},
    {"ControlInputWithOtherSampleTimeFails",
     {{{0.5, 0.0}, {1.0, 0.0}}, {{0.5, 0.0}}},
     CONTROL_DIFFERS},
    {"ControlInputWithOtherOffsetFails", {{{0.5, 0.0}, {0.5, 0.1}}, {{0.5, 0.0}}}, CONTROL_DIFFERS},
    {"SecondControlInputIsCompared",
     {{{0.5, 0.0}, {0.5, 0.0}, {1.0, 0.0}}, {{0.5, 0.0}}},
     CONTROL_DIFFERS},
    {"OutputsAreCheckedBeforeControlInputs",
     {{{0.5, 0.0}, {1.0, 0.0}}, {{0.2, 0.0}}},
     OUTPUTS_DIFFER},
    {"NoInputPortChecksNothing", {{}, {{0.2, 0.0}}}, ""},
};

class SetUpCheck : public SampleTimes, public testing::WithParamInterface<CheckCase> {};

TEST_P(SetUpCheck, ComparesOutputsAndControlInputsWithSignalInput) {
  const CheckCase& c = GetParam();
  setUpPorts(c.ports);
  EXPECT_EQ(host.call(CHECK).errorMessage, c.message) << c.name;
  expectPorts(c.ports, c.name);
}

INSTANTIATE_TEST_SUITE_P(Flag101, SetUpCheck, testing::ValuesIn(CHECKS),
                         [](const testing::TestParamInfo<CheckCase>& p) {
                           return std::string(p.param.name);
                         });

// The output's 0.2 is not inherited, so the proposal of 0.5 is stored on the input alone without a
// message. The mismatch of 0.5 against 0.2 comes to light only under flag 101.
TEST_F(SampleTimes, OutputAlreadySetIsKeptAndThenFailsTheCheck) {
  setUpPorts({{INHERITED}, {{0.2, 0.0}}});
  EXPECT_EQ(host.callWithSampleTime(SET_INPUT, 0, 0.5, 0.0).errorMessage, "");
  EXPECT_EQ(host.call(CHECK).errorMessage, OUTPUTS_DIFFER);
}

TEST_F(SampleTimes, SuccessLeavesAnEarlierMessageInPlace) {
  static const char* const earlier = "an earlier message";
  // Two inputs make the output proposal also write the signal input, so the longer path through
  // the rate hand-over is covered.
  setUpPorts({{INHERITED, INHERITED}, {INHERITED}});
  host.record()->errorMessage = earlier;
  host.callWithSampleTime(SET_OUTPUT, 0, 0.5, 0.0);
  host.call(CHECK);
  // Both sides are C strings, so this compares addresses: the record must still hold the very same
  // pointer, not just equal text.
  EXPECT_EQ(host.errorMessage(), earlier);
  expectPorts({{{0.5, 0.0}, INHERITED}, {{0.5, 0.0}}}, "after output proposal");
}

// setRates is reached by flags only for input port 0 or an output; other
// callers meet its guards, the inherited test first.
TEST_F(SampleTimes, SetRatesRefusesControlInputsAfterTheInheritedTest) {
  // Input 1 breaks both guards at once, being inherited and not port 0, so the message shows which
  // guard is tested first.
  setUpPorts({{{0.5, 0.0}, INHERITED}, {INHERITED}});
  setRates(host.record(), PortSide::Input, 1);
  EXPECT_STREQ(host.errorMessage(), INPUT_INHERITED);

  // Cleared so that the message checked next can only come from the second call.
  host.clearErrorMessage();
  // With a positive time the inherited test no longer applies, which leaves the port index as the
  // only ground for refusal.
  host.input(1).sampleTime = 0.5;
  setRates(host.record(), PortSide::Input, 1);
  EXPECT_STREQ(host.errorMessage(), ONLY_INPUT_0);
  // The output is still inherited, so neither refused call handed a rate on.
  expectPorts({{{0.5, 0.0}, {0.5, 0.0}}, {INHERITED}}, "after refused setRates");
}

TEST_F(SampleTimes, AllInputsPositiveHoldsOnlyForStrictlyPositiveTimes) {
  struct Row {
    std::vector<Rate> inputs;
    bool expected;
  };
  // No inputs at all counts as true. Offsets play no part: -3.0 and NaN there still give true.
  // Among sample times, zero of either sign, inherited and NaN each give false, even beside a
  // positive 0.5.
  const Row rows[] = {
      {{}, true},
      {{{0.5, -3.0}, {1.0, NaN}}, true},
      {{{0.5, 0.0}, {0.0, 0.0}}, false},
      {{{-0.0, 0.0}}, false},
      {{INHERITED, {0.5, 0.0}}, false},
      {{{NaN, 0.0}}, false},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    // The same host serves each row; counts and rates are written anew, so nothing from the row
    // before is read.
    setUpPorts({rows[i].inputs, {INHERITED}});
    EXPECT_EQ(allInputSampleTimesPositive(host.record()), rows[i].expected) << "row " << i;
  }
}

}  // namespace
