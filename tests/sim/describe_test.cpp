// plenvask-sim --describe, run as a separate process: one golden document
// (running, with a reset input) checked character for character, and the other
// configurations checked as that document with the fields they change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::ScratchDir;

// The record of a block on a 3-element input at sample time 0.5, offset
// 0.25: running standard deviation with a reset input.
const char* const GOLDEN_DESCRIPTION = R"({
  "sizes": [0, 0, 1, 2, 0, 0, -1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5200229, 0, 0, 0, 532482, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0],
  "inputs": [
    {
      "width": 3,
      "dims": [3],
      "dataType": 0,
      "complexSignal": 0,
      "frameData": 0,
      "sampleTime": 0.5,
      "offsetTime": 0.25
    },
    {
      "width": 1,
      "dims": [1],
      "dataType": 0,
      "complexSignal": 0,
      "frameData": 0,
      "sampleTime": 0.5,
      "offsetTime": 0.25
    }
  ],
  "outputs": [
    {
      "width": 3,
      "dims": [3],
      "dataType": 0,
      "complexSignal": 0,
      "frameData": 0,
      "sampleTime": 0.5,
      "offsetTime": 0.25
    }
  ],
  "workVectors": [
    {
      "name": "Iteration",
      "width": 1,
      "dataType": 7
    },
    {
      "name": "StdVarData",
      "width": 6,
      "dataType": 0
    }
  ],
  "options": 532482
}
)";

std::vector<std::string> describeArgs(const char* fcn, const char* running, const char* resetPort) {
  return {"--describe", "--dims", "3",         "--sample-time", "0.5",          "--offset", "0.25",
          "--fcn",      fcn,      "--running", running,         "--reset-port", resetPort};
}

ProgramRun describe(const char* fcn, const char* running, const char* resetPort) {
  const ScratchDir dir;
  return plenvask::test::runProgram(PLENVASK_SIM_PATH, describeArgs(fcn, running, resetPort), dir);
}

TEST(Describe, RunningWithResetPrintsTheGoldenDocument) {
  const ProgramRun run = describe("1", "1", "1");
  EXPECT_EQ(run.out, GOLDEN_DESCRIPTION);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// A configuration and the edits (a JSON patch) that turn the golden document
// into its own.
struct VariantCase {
  const char* label;
  const char* fcn;
  const char* running;
  const char* resetPort;
  const char* edits;
};

// Without a reset input the block has one input port; without running mode
// it also has one output element and no work vectors.
const char* const NO_RESET_INPUT = R"([
  {"op": "replace", "path": "/sizes/3", "value": 1},
  {"op": "remove", "path": "/inputs/1"}
])";
const char* const NON_RUNNING = R"([
  {"op": "replace", "path": "/sizes/3", "value": 1},
  {"op": "remove", "path": "/inputs/1"},
  {"op": "replace", "path": "/outputs/0/width", "value": 1},
  {"op": "replace", "path": "/outputs/0/dims", "value": [1]},
  {"op": "replace", "path": "/workVectors", "value": []}
])";

void PrintTo(const VariantCase& c, std::ostream* os) {
  *os << c.label;
}

class DescribeVariant : public testing::TestWithParam<VariantCase> {};

TEST_P(DescribeVariant, IsTheGoldenDocumentWithItsEdits) {
  const VariantCase& c = GetParam();
  const ProgramRun run = describe(c.fcn, c.running, c.resetPort);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const nlohmann::json expected =
      nlohmann::json::parse(GOLDEN_DESCRIPTION).patch(nlohmann::json::parse(c.edits));
  EXPECT_EQ(nlohmann::json::parse(run.out), expected) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, DescribeVariant,
    testing::Values(VariantCase{"varianceNonRunning", "0", "0", "0", NON_RUNNING},
                    VariantCase{"standardDeviationNonRunningResetFlagIgnored", "1", "0", "1",
                                NON_RUNNING},
                    VariantCase{"varianceRunning", "0", "1", "0", NO_RESET_INPUT}),
    [](const testing::TestParamInfo<VariantCase>& test) { return test.param.label; });

}  // namespace
