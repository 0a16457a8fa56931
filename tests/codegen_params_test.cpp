// Flag 119: the block writes its three dialog parameters as one settings
// section, "Fcn" as an unsigned byte and the two modes as Yes/No texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block/block_methods.h"
#include "entry/plenvask.h"
#include "kit/block_host.h"
#include "scripted_host.h"
#include "plenvask/host_constants.h"

namespace {

using plenvask::test::ScriptedHost;
using plenvask::kit::Service;
using plenvask::kit::ServiceCall;

constexpr int FLAG_DQE = 119;

struct ParamsRow {
  const char* label;
  double fcn, running, resetPort;
  double fcnByte;
  const char* isRunning;
  const char* isRstPort;
};

const ParamsRow PARAMS[] = {
    {"varianceNonRunning", 0.0, 0.0, 0.0, 0.0, "No", "No"},
    {"stdDevRunningWithReset", 1.0, 1.0, 1.0, 1.0, "Yes", "Yes"},
    {"nonRunningHasNoResetPort", 1.0, 0.0, 1.0, 1.0, "No", "No"},
    {"runningWithoutReset", 0.0, 1.0, 0.0, 0.0, "Yes", "No"},
    // Fcn and the reset flag are truncated, the running flag compared with 0.0.
    {"truncatedReadings", 1.75, 0.5, 0.75, 1.0, "Yes", "No"},
};

void PrintTo(const ParamsRow& row, std::ostream* out) {
  *out << row.label;
}

class CodegenParams : public testing::TestWithParam<ParamsRow> {
 protected:
  CodegenParams() : host(kobFunction) { host.record()->mdlDQE = mdlDQE; }

  ScriptedHost host;
};

void expectText(const ServiceCall& call, const char* text) {
  EXPECT_EQ(call.service, Service::WriteText);
  EXPECT_EQ(call.text, text);
}

void expectYesNo(const ServiceCall& call, const char* name, const char* value) {
  SCOPED_TRACE(name);
  EXPECT_EQ(call.service, Service::WriteNameValue);
  EXPECT_EQ(call.text, name);
  EXPECT_EQ(call.kind, 1);
  EXPECT_EQ(call.dataTypeWord, 0);
  EXPECT_EQ(call.rows, 1);
  EXPECT_EQ(call.cols, 1);
  EXPECT_EQ(call.valueCopy.texts, std::vector<std::string>{value});
}

TEST_P(CodegenParams, HostReceivesTheThreeSettingsInOrder) {
  const ParamsRow& row = GetParam();
  host.setParamValues({row.fcn, row.running, row.resetPort});

  const plenvask::kit::CallOutcome outcome = host.call(FLAG_DQE);
  EXPECT_FALSE(outcome.hasErrorMessage) << outcome.errorMessage;
  EXPECT_FALSE(outcome.raised);

  const std::vector<ServiceCall>& calls = host.serviceCalls();
  ASSERT_EQ(calls.size(), 5u);
  expectText(calls[0], "SFcnParamSettings {");

  const ServiceCall& fcn = calls[1];
  EXPECT_EQ(fcn.service, Service::WriteNameValue);
  EXPECT_EQ(fcn.text, "Fcn");
  EXPECT_EQ(fcn.kind, 6);
  EXPECT_EQ(fcn.dataTypeWord, DTYPE_UINT8);  // real: no COMPLEX_TYPE_BIT
  EXPECT_EQ(fcn.rows, 1);
  EXPECT_EQ(fcn.cols, 1);
  // One byte read from the pointer: a double 1.0 would read as 0 here.
  EXPECT_EQ(fcn.valueCopy.real, std::vector<double>{row.fcnByte});

  expectYesNo(calls[2], "isRunning", row.isRunning);
  expectYesNo(calls[3], "isRstPort", row.isRstPort);
  expectText(calls[4], "}");
}

INSTANTIATE_TEST_SUITE_P(Combinations, CodegenParams, testing::ValuesIn(PARAMS),
                         [](const auto& row) { return std::string(row.param.label); });

// A host refusal ends the section; the block adds no message of its own.
TEST(CodegenParamsHostFailure, RefusedSettingEndsTheSectionWithoutAMessage) {
  ScriptedHost host(kobFunction);
  host.record()->mdlDQE = mdlDQE;
  host.setParamValues({1.0, 1.0, 1.0});
  host.setService(Service::WriteNameValue, true, 0);

  const plenvask::kit::CallOutcome outcome = host.call(FLAG_DQE);
  EXPECT_FALSE(outcome.hasErrorMessage) << outcome.errorMessage;
  ASSERT_EQ(host.serviceCalls().size(), 2u);
  EXPECT_EQ(host.serviceCalls()[1].text, "Fcn");
}

}  // namespace
