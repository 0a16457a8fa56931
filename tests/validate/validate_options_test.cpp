// plenvask-validate's usage errors: status 2 and the reason on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::runProgram;
using plenvask::test::ScratchDir;

struct UsageCase {
  const char* label;
  std::vector<std::string> args;  // "BLOCK" stands for melquarvent
  std::string message;
};

void PrintTo(const UsageCase& usage, std::ostream* out) {
  *out << usage.label;
}

class UsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, EndWithStatusTwoAndTheReason) {
  const ScratchDir dir;
  dir.write("sets.txt", "0 0 0\n# a comment\n1 x 0\n");
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args)
    if (arg == "BLOCK") arg = MELQUARVENT_MODULE_PATH;
  const ProgramRun run = runProgram(PLENVASK_VALIDATE_PATH, args, dir);
  EXPECT_EQ(run.status, 2) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "plenvask-validate: " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    testing::Values(
        UsageCase{"noBlock",
                  {},
                  "usage error: the block to check is required: plenvask-validate BLOCK.so"},
        UsageCase{"unknownCheck",
                  {"BLOCK", "--check", "speed"},
                  "usage error: --check: no check is named 'speed' (see --list)"},
        UsageCase{"badParam",
                  {"BLOCK", "--param", "one"},
                  "usage error: --param: expected a number (a decimal, nan, inf or -inf), found "
                  "'one'"},
        UsageCase{"paramAndSet",
                  {"BLOCK", "--param", "1", "--params-set", "sets.txt"},
                  "usage error: --param and --params-set cannot be used together"},
        UsageCase{"badSetLine",
                  {"BLOCK", "--params-set", "sets.txt"},
                  "usage error: sets.txt:3: expected a number (a decimal, nan, inf or -inf), "
                  "found 'x'"},
        UsageCase{"missingSetFile",
                  {"BLOCK", "--params-set", "none.txt"},
                  "cannot read 'none.txt': No such file or directory"},
        UsageCase{"missingBlock", {"absent.so"}, "cannot read 'absent.so': no such file"},
        UsageCase{"missingCompareBlock",
                  {"BLOCK", "--compare-block", "absent.so"},
                  "--compare-block: cannot read 'absent.so': no such file"},
        UsageCase{"badDims",
                  {"BLOCK", "--dims", "3x2"},
                  "usage error: --dims: expected N or R,C with sizes of at least 1, found '3x2'"},
        UsageCase{"zeroTimeout",
                  {"BLOCK", "--timeout", "0"},
                  "usage error: --timeout: expected a whole number from 1 to 86400, found '0'"},
        UsageCase{"unknownOption",
                  {"BLOCK", "--bogus"},
                  "usage error: The following argument was not expected: --bogus"}),
    [](const testing::TestParamInfo<UsageCase>& p) { return std::string(p.param.label); });

TEST(ValidateOptions, EachParamOfASetReachesTheBlock) {
  // melquarvent refuses a Fcn of 2: a run with that set fails, one with a
  // valid set passes, so the values arrive in order.
  const ScratchDir dir;
  const ProgramRun refused = runProgram(PLENVASK_VALIDATE_PATH,
                                        {MELQUARVENT_MODULE_PATH, "--param", "2", "--param", "0",
                                         "--param", "0", "--check", "initialisation"},
                                        dir);
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.out.find("Fcn parameter must be 0 (variance) or 1 (standard deviation) only."),
            std::string::npos)
      << refused.out;
  const ProgramRun taken = runProgram(PLENVASK_VALIDATE_PATH,
                                      {MELQUARVENT_MODULE_PATH, "--param", "1", "--param", "1",
                                       "--param", "1", "--check", "initialisation"},
                                      dir);
  EXPECT_EQ(taken.status, 0) << taken.out;
  EXPECT_NE(taken.out.find("parameters: 1, 1, 1\n  PASS initialisation"), std::string::npos)
      << taken.out;
}

}  // namespace
