// plenvask-sim reports a read error and a write error with its reason, the
// write error as soon as it happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_process.h"

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::ScratchDir;

// Runs plenvask-sim with standard input closed.
ProgramRun runWithoutStandardInput(const std::vector<std::string>& args, const ScratchDir& dir) {
  const plenvask::test::ProcessEnd end =
      plenvask::test::waitForEnd(plenvask::test::startProgram(args, dir, nullptr));
  ProgramRun run;
  run.status = end.exited ? end.status : -1;
  run.out = dir.read(".stdout");
  run.err = dir.read(".stderr");
  return run;
}

struct ClosedInputCase {
  const char* label;
  std::vector<std::string> args;
};

void PrintTo(const ClosedInputCase& c, std::ostream* os) {
  *os << c.label;
}

class ClosedStandardInput : public testing::TestWithParam<ClosedInputCase> {};

TEST_P(ClosedStandardInput, IsAReadErrorWithItsReason) {
  const ScratchDir dir;
  dir.write("in.txt", "1\n2\n");
  const ProgramRun run = runWithoutStandardInput(GetParam().args, dir);
  EXPECT_EQ(run.err, "plenvask-sim: cannot read '<stdin>': Bad file descriptor\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
}

std::string caseName(const testing::TestParamInfo<ClosedInputCase>& tested) {
  return tested.param.label;
}

INSTANTIATE_TEST_SUITE_P(
    Program, ClosedStandardInput,
    testing::Values(ClosedInputCase{"dataWithDims", {"--input", "-", "--dims", "1"}},
                    ClosedInputCase{"dataWidthFromTheFirstLine", {"--input", "-"}},
                    ClosedInputCase{"reset",
                                    {"--input", "in.txt", "--running", "1", "--reset-port", "1",
                                     "--reset", "-"}}),
    caseName);

TEST(WriteError, IsReportedWithItsReasonBeforeTheRunGoesOn) {
  const ScratchDir dir;
  // The malformed last line is never reached: the first full buffer fails.
  std::string steps;
  for (int i = 0; i < 100000; ++i) steps += "1 2\n";
  dir.write("in.txt", steps + "x\n");
  const ProgramRun run = plenvask::test::runProgram(
      PLENVASK_SIM_PATH, {"--input", "in.txt", "--output", "/dev/full"}, dir);
  EXPECT_EQ(run.err, "plenvask-sim: cannot write '/dev/full': No space left on device\n");
  EXPECT_EQ(run.status, 2);
}

TEST(WriteError, OfTheCodegenRecordHasItsReason) {
  const ScratchDir dir;
  const ProgramRun run =
      plenvask::test::runProgram(PLENVASK_SIM_PATH, {"--dims", "1", "--codegen", "/dev/full"}, dir);
  EXPECT_EQ(run.err, "plenvask-sim: cannot write '/dev/full': No space left on device\n");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
