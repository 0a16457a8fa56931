// plenvask-sim refuses to run when two of its files are one file, however
// they are spelt, and leaves the files as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::ScratchDir;

const std::string INPUT = "1\n2\n3\n4\n";

// How the second name of a file is made in the scratch directory.
enum class Alias { SameName, Spelling, HardLink, SymbolicLink };

struct SameFileCase {
  const char* label;
  std::vector<std::string> args;  // "A" is the input file, "B" its alias
  Alias alias;
  std::string message;
};

void PrintTo(const SameFileCase& c, std::ostream* os) {
  *os << c.label;
}

class SameFile : public testing::TestWithParam<SameFileCase> {};

TEST_P(SameFile, IsAUsageErrorAndTheFilesStayUntouched) {
  const SameFileCase& c = GetParam();
  const ScratchDir dir;
  dir.write("A", INPUT);
  const std::filesystem::path a = dir.path() / "A", b = dir.path() / "B";
  if (c.alias == Alias::HardLink) std::filesystem::create_hard_link(a, b);
  if (c.alias == Alias::SymbolicLink) std::filesystem::create_symlink(a, b);
  const ProgramRun run = plenvask::test::runProgram(PLENVASK_SIM_PATH, c.args, dir);
  EXPECT_EQ(run.err, "plenvask-sim: usage error: " + c.message + "\n" +
                         "Try 'plenvask-sim --help' for more information.\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.read("A"), INPUT);
}

std::string caseName(const testing::TestParamInfo<SameFileCase>& tested) {
  return tested.param.label;
}

const std::string OUTPUT_OVER_INPUT = "--output cannot write the file that --input reads";

INSTANTIATE_TEST_SUITE_P(
    Program, SameFile,
    testing::Values(
        SameFileCase{"outputOverInput",
                     {"--input", "A", "--output", "A", "--running", "1"},
                     Alias::SameName,
                     OUTPUT_OVER_INPUT},
        SameFileCase{"outputOverInputSpeltWithItsDirectory",
                     {"--input", "A", "--output", "./A"},
                     Alias::SameName,
                     OUTPUT_OVER_INPUT},
        SameFileCase{"outputOverAHardLinkOfTheInput",
                     {"--input", "A", "--output", "B"},
                     Alias::HardLink,
                     OUTPUT_OVER_INPUT},
        SameFileCase{"outputOverASymbolicLinkToTheInput",
                     {"--input", "B", "--output", "A"},
                     Alias::SymbolicLink,
                     OUTPUT_OVER_INPUT},
        SameFileCase{
            "standardOutputIsTheInput", {"--input", ".stdout"}, Alias::SameName, OUTPUT_OVER_INPUT},
        SameFileCase{"codegenOverInput",
                     {"--input", "A", "--codegen", "A"},
                     Alias::SameName,
                     "--codegen cannot write the file that --input reads"},
        SameFileCase{"codegenOverReset",
                     {"--input", "-", "--running", "1", "--reset-port", "1", "--reset", "B",
                      "--codegen", "A"},
                     Alias::HardLink,
                     "--codegen cannot write the file that --reset reads"},
        SameFileCase{"inputAndResetOneFile",
                     {"--input", "A", "--running", "1", "--reset-port", "1", "--reset", "B"},
                     Alias::SymbolicLink,
                     "--input and --reset cannot read the same file"},
        SameFileCase{"outputAndCodegenOneNewFileSpeltTwoWays",
                     {"--input", "A", "--output", "./new.txt", "--codegen", "new.txt"},
                     Alias::SameName,
                     "--output and --codegen cannot write the same file"}),
    caseName);

TEST(SameFile, OutputAndCodegenMayBothGoToStandardOutput) {
  const ScratchDir dir;
  dir.write("in.txt", "1 2\n");
  const ProgramRun run =
      plenvask::test::runProgram(PLENVASK_SIM_PATH, {"--input", "in.txt", "--codegen", "-"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("SFcnParamSettings {"), std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.size() - 4), "0.5\n");
}

}  // namespace
