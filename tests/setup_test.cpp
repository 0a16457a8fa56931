// Set-up declares the parameters, one or two inputs, one output, per-port
// sample times, an open work-vector count and the options, in that order, and
// stops at the first refusal with everything before it still declared.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "block_slots.h"
#include "entry/plenvask.h"
#include "kit/block_host.h"
#include "scripted_host.h"

namespace {

using plenvask::test::ScriptedHost;
using plenvask::kit::Dims;
using plenvask::kit::Service;

// Attribute words the host gives new ports: host bits set all over, and the
// bits set-up clears (input bits 0 and 2, output bit 1) set as well.
constexpr uint32_t HOST_INPUT_ATTRIBUTES = 0xFFFF00C5u;
// Differs from the declared word below in its low bits, so a port that set-up never reached can be
// told from one it finished.
constexpr uint32_t HOST_OUTPUT_ATTRIBUTES = 0xFFFF00F2u;
// The same words after set-up: input frameData 3 (bits 3-4), field 1 (bits
// 1-2), bit 0 clear, bit 5 set; output frameData 3 (bits 2-3), field 1 (bits 0-1).
constexpr uint32_t DECLARED_INPUT_ATTRIBUTES = 0xFFFF00FAu;
// From 0xF2, setting bits 2-3 gives 0xFE, and replacing bits 0-1 by 1 gives 0xFD. The upper bits
// belong to the host and must come through unchanged.
constexpr uint32_t DECLARED_OUTPUT_ATTRIBUTES = 0xFFFF00FDu;
// Shares few bits with the final options on purpose of the comparison: an OR would give
// 0x123C567A, so expecting 0x00080002 proves that set-up replaces the word.
constexpr uint32_t EARLIER_OPTIONS = 0x12345678u;
// Bit 4 is already set, so a declared parameter must read 0x11. Plain assignment of 1 would lose
// the earlier bit.
constexpr int32_t EARLIER_PARAM_ATTRIBUTES = 0x10;

// One service call as the test expects it.
struct Expected {
  Service service;
  // A port index for the two dimension services and a count for the others, so {SetInputDims, 1}
  // means port 1 while {SetNumInputPorts, 1} means one port.
  int32_t portOrCount;
};

// Writes the log as one line for failure messages, picking port and dimensions or the count by the
// kind of service, as expectCalls does.
std::string describe(const std::vector<plenvask::kit::ServiceCall>& calls) {
  std::string text;
  for (const auto& call : calls) {
    text += std::string(serviceName(call.service)) + "(";
    const bool dims =
        call.service == Service::SetInputDims || call.service == Service::SetOutputDims;
    text += std::to_string(dims ? call.port : call.count);
    if (dims) text += ", " + toString(call.dims);
    text += ") ";
  }
  return text;
}

// The constructor stops short of calling mdlSetUpSizes, so that tests can first give parameters
// and change services. The attribute words must be given before that call, because the ports are
// created during it.
class SetUp : public testing::Test {
 protected:
  SetUp() : host(kobFunction) {
    installBlockMethods(host.record());
    host.setNewPortAttributes(HOST_INPUT_ATTRIBUTES, HOST_OUTPUT_ATTRIBUTES);
    host.record()->sizes.options = EARLIER_OPTIONS;
  }

  void setParams(const std::vector<double>& values) {
    std::vector<plenvask::kit::Array> params;
    for (double value : values) params.push_back(plenvask::kit::makeScalar(value));
    host.setParams(std::move(params));
    // Runs after the parameters are handed over, as it relies on the new count. Only parameters
    // actually given are marked, two of them in the case that gives two.
    for (int32_t i = 0; i < host.record()->numParamsGiven; ++i)
      host.record()->paramAttributes[i] = EARLIER_PARAM_ATTRIBUTES;
  }

  // The calls made match expected in order; dimension calls sent the open template.
  void expectCalls(const std::vector<Expected>& expected, const std::string& label) {
    const auto& calls = host.serviceCalls();
    // Has to end the check on a mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(calls.size(), expected.size()) << label << ": " << describe(calls);
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].service, expected[i].service) << label << ": call " << i;
      const bool dims =
          calls[i].service == Service::SetInputDims || calls[i].service == Service::SetOutputDims;
      EXPECT_EQ(dims ? calls[i].port : calls[i].count, expected[i].portOrCount)
          << label << ": call " << i;
      // Set-up does not know any size yet, so each dimension call must carry the fully open
      // template.
      if (dims) {
        EXPECT_EQ(calls[i].dims, Dims::dynamic()) << label << ": call " << i;
      }
    }
  }

  // Only the complexity differs between the inputs: the data input inherits it, while the reset
  // port is fixed to real.
  void expectInputDeclared(int32_t port, int32_t complexity, const std::string& label) {
    const InputPortRecord& input = host.input(port);
    // From 0xC5, opening bits 3-4 gives 0xDD, setting the field in bits 1-2 to 1 gives 0xDB,
    // clearing bit 0 gives 0xDA and setting bit 5 gives 0xFA.
    EXPECT_EQ(input.attributes, DECLARED_INPUT_ATTRIBUTES) << label << ": input " << port;
    EXPECT_EQ(input.feedsOutput, 1) << label << ": input " << port;
    EXPECT_EQ(input.complexSignal, complexity) << label << ": input " << port;
    EXPECT_EQ(input.sampleTime, -1.0) << label << ": input " << port;
    EXPECT_EQ(input.dataType, DTYPE_DOUBLE) << label << ": the host's default type stays";
  }

  // Unlike the data input, the output is declared real at once and does not inherit its
  // complexity.
  void expectOutputDeclared(const std::string& label) {
    const OutputPortRecord& output = host.output(0);
    EXPECT_EQ(output.attributes, DECLARED_OUTPUT_ATTRIBUTES) << label;
    EXPECT_EQ(output.complexSignal, CPLX_NO) << label;
    EXPECT_EQ(output.sampleTime, -1.0) << label;
    EXPECT_EQ(host.outputDims(0), Dims::dynamic()) << label;
  }

  ScriptedHost host;
};

struct PortConfig {
  const char* label;
  double running, resetPort;
  int32_t inputs;
};

class SetUpPorts : public SetUp, public testing::WithParamInterface<PortConfig> {};

// The full run with nothing refused. The first parameter is 1 here and 0 in the stopping cases, so
// set-up is exercised with both accepted values.
TEST_P(SetUpPorts, DeclaresEverythingInOrder) {
  const PortConfig& c = GetParam();
  setParams({1, c.running, c.resetPort});
  mdlSetUpSizes(host.record());

  const BlockRecord* S = host.record();
  EXPECT_EQ(S->errorMessage, nullptr) << c.label;
  EXPECT_EQ(S->sizes.numParams, 3) << c.label;
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(S->paramAttributes[i], EARLIER_PARAM_ATTRIBUTES | 1) << c.label << ": param " << i;
  EXPECT_EQ(S->sizes.numSampleTimes, -1) << c.label;
  EXPECT_EQ(S->sizes.numInputPorts, c.inputs) << c.label;
  EXPECT_EQ(S->sizes.numOutputPorts, 1) << c.label;
  EXPECT_EQ(S->sizes.options, 0x00080002u) << c.label;

  // The order is part of what is tested: each port count comes before the dimensions of its ports,
  // and the inputs are finished before the output is begun.
  std::vector<Expected> calls = {{Service::SetNumInputPorts, c.inputs}, {Service::SetInputDims, 0}};
  if (c.inputs == 2) calls.push_back({Service::SetInputDims, 1});
  calls.insert(calls.end(), {{Service::SetNumOutputPorts, 1},
                             {Service::SetOutputDims, 0},
                             {Service::SetNumWorkVectors, -1}});
  expectCalls(calls, c.label);
  expectInputDeclared(0, CPLX_INHERITED, c.label);
  if (c.inputs == 2) expectInputDeclared(1, CPLX_NO, c.label);
  expectOutputDeclared(c.label);
}

// The reset parameter counts only in running mode, so {1, 0, 1} declares one input and makes no
// call for port 1.
INSTANTIATE_TEST_SUITE_P(Configurations, SetUpPorts,
                         testing::Values(PortConfig{"RunningWithReset", 1, 1, 2},
                                         PortConfig{"RunningWithoutReset", 1, 0, 1},
                                         PortConfig{"NonRunningResetIgnored", 0, 1, 1}),
                         [](const auto& p) { return std::string(p.param.label); });

// Where set-up stops, and what it declared before.
enum class Stage { Nothing, ParamsOnly, Inputs, Output, All };

struct StopCase {
  const char* label;
  std::vector<double> params;
  Service service;  // the service made to refuse or left out
  bool present;
  // 0 makes the service refuse and 1 lets it succeed. The first two cases use 1, as their
  // parameters alone must stop set-up.
  int32_t result;
  const char* message;  // "" for none
  Stage declared;       // the last stage fully declared
  // False in each case of the table, because the options are written after the last service has
  // succeeded.
  bool optionsWritten;
  std::vector<Expected> calls;
};

class SetUpStops : public SetUp, public testing::WithParamInterface<StopCase> {};

// Derives the expected state from the last stage reached: finished stages must be fully declared,
// and ports that exist beyond it must still hold the host's own values.
TEST_P(SetUpStops, AtTheFirstRefusalKeepingWhatCameBefore) {
  const StopCase& c = GetParam();
  setParams(c.params);
  host.setService(c.service, c.present, c.result);
  mdlSetUpSizes(host.record());

  const BlockRecord* S = host.record();
  EXPECT_EQ(std::string(S->errorMessage != nullptr ? S->errorMessage : ""), c.message) << c.label;
  // Expected even when two parameters are given or a value is refused, so the count is written
  // ahead of those checks.
  EXPECT_EQ(S->sizes.numParams, 3) << c.label;
  const bool paramsDeclared = c.declared != Stage::Nothing;
  for (int32_t i = 0; i < S->numParamsGiven; ++i)
    EXPECT_EQ(S->paramAttributes[i], EARLIER_PARAM_ATTRIBUTES | (paramsDeclared ? 1 : 0))
        << c.label << ": param " << i;
  EXPECT_EQ(S->sizes.numSampleTimes, paramsDeclared ? -1 : 0) << c.label;
  EXPECT_EQ(S->sizes.options, c.optionsWritten ? 0x00080002u : EARLIER_OPTIONS) << c.label;
  expectCalls(c.calls, c.label);
  // Compares stages by their order in the enum, so a new stage has to be inserted at its place in
  // the sequence.
  if (c.declared >= Stage::Inputs) {
    expectInputDeclared(0, CPLX_INHERITED, c.label);
  } else if (S->sizes.numInputPorts > 0) {
    // Reached when the count was accepted but the dimensions were refused: the port exists, yet
    // its attributes come later and are untouched. The count guard above avoids reading a port
    // that was never created.
    EXPECT_EQ(host.input(0).attributes, HOST_INPUT_ATTRIBUTES) << c.label << ": input untouched";
    EXPECT_EQ(host.input(0).feedsOutput, 0) << c.label << ": input untouched";
  }
  if (c.declared >= Stage::Output) {
    expectOutputDeclared(c.label);
  } else if (S->sizes.numOutputPorts > 0) {
    // The same applies to the output: refused dimensions leave a port whose attribute word is
    // still the host's.
    EXPECT_EQ(host.output(0).attributes, HOST_OUTPUT_ATTRIBUTES) << c.label << ": output untouched";
  }
}

const std::vector<Expected> INPUT_CALLS = {{Service::SetNumInputPorts, 1},
                                           {Service::SetInputDims, 0}};
// Copies the common start and appends to the copy, so INPUT_CALLS stays the same for each case
// that uses it. It fits only cases with one input.
std::vector<Expected> callsUpTo(std::vector<Expected> extra) {
  std::vector<Expected> calls = INPUT_CALLS;
  calls.insert(calls.end(), extra.begin(), extra.end());
  return calls;
}

// Two parameters stop set-up without a message, while a bad value has its own. A missing
// work-vector service ends set-up just as a refusing one does, except that no call is logged; the
// ports are complete by then, but the options keep their earlier value.
INSTANTIATE_TEST_SUITE_P(
    Stops, SetUpStops,
    testing::Values(
        StopCase{"TwoParametersGiven",
                 {0, 0},
                 Service::SetNumInputPorts,
                 true,
                 1,
                 "",
                 Stage::Nothing,
                 false,
                 {}},
        StopCase{"RefusedParameterValue",
                 {2, 0, 0},
                 Service::SetNumInputPorts,
                 true,
                 1,
                 "Fcn parameter must be 0 (variance) or 1 (standard deviation) only.",
                 Stage::Nothing,
                 false,
                 {}},
        StopCase{"InputCountRefused",
                 {0, 0, 0},
                 Service::SetNumInputPorts,
                 true,
                 0,
                 "",
                 Stage::ParamsOnly,
                 false,
                 {{Service::SetNumInputPorts, 1}}},
        StopCase{"InputDimsRefused",
                 {0, 0, 0},
                 Service::SetInputDims,
                 true,
                 0,
                 "",
                 Stage::ParamsOnly,
                 false,
                 INPUT_CALLS},
        StopCase{"OutputCountRefused",
                 {0, 0, 0},
                 Service::SetNumOutputPorts,
                 true,
                 0,
                 "",
                 Stage::Inputs,
                 false,
                 callsUpTo({{Service::SetNumOutputPorts, 1}})},
        StopCase{"OutputDimsRefused",
                 {0, 0, 0},
                 Service::SetOutputDims,
                 true,
                 0,
                 "",
                 Stage::Inputs,
                 false,
                 callsUpTo({{Service::SetNumOutputPorts, 1}, {Service::SetOutputDims, 0}})},
        StopCase{"WorkVectorCountRefused",
                 {0, 0, 0},
                 Service::SetNumWorkVectors,
                 true,
                 0,
                 "",
                 Stage::All,
                 false,
                 callsUpTo({{Service::SetNumOutputPorts, 1},
                            {Service::SetOutputDims, 0},
                            {Service::SetNumWorkVectors, -1}})},
        StopCase{"NoWorkVectorService",
                 {0, 0, 0},
                 Service::SetNumWorkVectors,
                 false,
                 1,
                 "",
                 Stage::All,
                 false,
                 callsUpTo({{Service::SetNumOutputPorts, 1}, {Service::SetOutputDims, 0}})}),
    [](const auto& p) { return std::string(p.param.label); });

// A missing dimension service is skipped, whereas a refusing one stops set-up. The ports are still
// declared in full, the output still reads as open, and the options are written at the end.
TEST_F(SetUp, WithoutDimensionServicesStillCountsAndDeclaresThePorts) {
  setParams({0, 1, 1});
  host.setService(Service::SetInputDims, false);
  host.setService(Service::SetOutputDims, false);
  mdlSetUpSizes(host.record());

  EXPECT_EQ(host.errorMessage(), nullptr);
  expectCalls({{Service::SetNumInputPorts, 2},
               {Service::SetNumOutputPorts, 1},
               {Service::SetNumWorkVectors, -1}},
              "no dimension services");
  expectInputDeclared(0, CPLX_INHERITED, "no dimension services");
  expectInputDeclared(1, CPLX_NO, "no dimension services");
  expectOutputDeclared("no dimension services");
  EXPECT_EQ(host.record()->sizes.options, 0x00080002u);
}

}  // namespace
