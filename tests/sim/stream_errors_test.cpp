// plenvask-sim reports a read error and a write error with its reason, the
// write error as soon as it happens.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "program_process.h"
#include "sim/base/npy_format.h"

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::ScratchDir;

// Runs plenvask-sim with standard input closed.
ProgramRun runWithoutStandardInput(const std::vector<std::string>& args, const ScratchDir& dir) {
  // With a null input path the program starts without a standard input, and reading from it fails
  // with EBADF. Its two output streams are read back from the scratch files after it has ended.
  const plenvask::test::ProcessEnd end =
      plenvask::test::waitForEnd(plenvask::test::startProgram(args, dir, nullptr));
  ProgramRun run;
  // A program ended by a signal has no exit status; -1 stands for that and matches no status
  // expected here.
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

// Standard input is tried in three roles: data of a given width, data whose width comes from the
// first line, and the reset signal beside data from a file.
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

// The run names neither an input nor an output file, so the path in the message can only be that
// of the record.
TEST(WriteError, OfTheCodegenRecordHasItsReason) {
  const ScratchDir dir;
  const ProgramRun run =
      plenvask::test::runProgram(PLENVASK_SIM_PATH, {"--dims", "1", "--codegen", "/dev/full"}, dir);
  EXPECT_EQ(run.err, "plenvask-sim: cannot write '/dev/full': No space left on device\n");
  EXPECT_EQ(run.status, 2);
}

class WriteErrorOfStandardOutput : public testing::TestWithParam<const char*> {};

TEST_P(WriteErrorOfStandardOutput, IsReportedWithItsReason) {
  const ScratchDir dir;
  // Here /dev/full takes the place of the .stdout file and fails writes with ENOSPC, while
  // standard error still goes to the scratch directory.
  const plenvask::test::ProcessEnd end = plenvask::test::waitForEnd(
      plenvask::test::startProgram({GetParam()}, dir, "/dev/null", "/dev/full"));
  EXPECT_EQ(dir.read(".stderr"),
            "plenvask-sim: cannot write 'standard output': No space left on device\n");
  EXPECT_TRUE(end.exited && end.status == 2);
}

INSTANTIATE_TEST_SUITE_P(Program, WriteErrorOfStandardOutput,
                         testing::Values("--help", "--version"),
                         [](const testing::TestParamInfo<const char*>& tested) {
                           // Skips the two dashes, which a googletest name may not contain: --help
                           // becomes help.
                           return std::string(tested.param + 2);
                         });

// An output past a limit on the size of files: the write error is reported
// (not the end by SIGXFSZ) and the file keeps only whole lines or steps.
constexpr rlim_t SIZE_LIMIT = 20000;

struct SizeLimitCase {
  const char* label;
  std::vector<std::string> args;  // writing out.txt or out.npy
  // Must be the file that args write. The test reads it back, builds the expected message from it
  // and picks the npy checks when it is out.npy.
  std::string output;
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) {
  *os << c.label;
}

class FileSizeLimit : public testing::TestWithParam<SizeLimitCase> {};

// What the same run writes without a limit.
std::string unlimitedOutput(const ScratchDir& dir, const SizeLimitCase& c) {
  // Writes the same file as the limited run that follows, so the content has to be read before
  // that run starts.
  const ProgramRun run = plenvask::test::runProgram(PLENVASK_SIM_PATH, c.args, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  return dir.read(c.output);
}

TEST_P(FileSizeLimit, IsAWriteErrorThatLeavesOnlyWholeLinesOrSteps) {
  const SizeLimitCase& c = GetParam();
  const ScratchDir dir;
  std::string steps;
  for (int i = 1; i <= 3000; ++i) steps += std::to_string(i) + ".1\n";
  dir.write("in.txt", steps);
  const std::string whole = unlimitedOutput(dir, c);
  // Without this a short output could stay below the limit and no write would fail. The full npy
  // file has 128 + 3000 x 8 = 24128 bytes.
  ASSERT_GT(whole.size(), SIZE_LIMIT);
  const plenvask::test::ProcessEnd end = plenvask::test::waitForEnd(
      plenvask::test::startProgramWithFileSizeLimit(c.args, dir, SIZE_LIMIT));
  // SIGXFSZ ends a process by default. Where it is ignored or handled, the write fails with EFBIG
  // instead, whose text is "File too large".
  EXPECT_EQ(end.signal, 0);
  EXPECT_TRUE(end.exited && end.status == 2);
  EXPECT_EQ(dir.read(".stderr"), "plenvask-sim: cannot write '" + c.output + "': File too large\n");
  const std::string kept = dir.read(c.output);
  if (c.output == "out.npy") {
    // A header of 128 bytes, then 2484 whole steps of 8 bytes.
    std::istringstream in(kept);
    const plenvask::sim::NpyHeader header = plenvask::sim::readNpyHeader(in, c.output);
    // (20000 - 128) / 8 is 2484, so the kept steps fill the limit to the byte. The header must
    // count these and not the 3000 of the full run, or a reader would expect data that is not
    // there.
    EXPECT_EQ(header.shape, (std::vector<uint64_t>{2484}));
    EXPECT_EQ(kept.size(), 128u + 2484u * 8u);
    // The two headers differ in their shape, so the comparison starts behind them.
    EXPECT_EQ(kept.substr(128), whole.substr(128, kept.size() - 128));
  } else {
    // Every line that fitted, and nothing of the next.
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), '\n');
    EXPECT_EQ(whole.compare(0, kept.size(), kept), 0);
    // The newline of the next line must lie at index 20000 or later. At 19999 that line would end
    // exactly at the limit and would have fitted.
    EXPECT_GT(whole.find('\n', kept.size()), SIZE_LIMIT - 1);
  }
}

std::string limitCaseName(const testing::TestParamInfo<SizeLimitCase>& tested) {
  return tested.param.label;
}

INSTANTIATE_TEST_SUITE_P(
    Program, FileSizeLimit,
    testing::Values(
        SizeLimitCase{"text",
                      {"--input", "in.txt", "--running", "1", "--fcn", "1", "--output", "out.txt"},
                      "out.txt"},
        SizeLimitCase{"csv",
                      {"--input", "in.txt", "--running", "1", "--output-format", "csv", "--output",
                       "out.txt"},
                      "out.txt"},
        SizeLimitCase{
            "npy", {"--input", "in.txt", "--running", "1", "--output", "out.npy"}, "out.npy"}),
    limitCaseName);

}  // namespace
