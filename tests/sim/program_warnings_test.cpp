// plenvask-sim's warnings for the traps that give wrong numbers silently:
// statistics of one sample, a reset port the block does not have, and the
// accuracy check against the host's reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::ScratchDir;

// Runs the real program once per table row and compares everything it leaves behind: results,
// messages and exit status. A row supplies the arguments and the text of in.txt, and the test body
// writes that text to a fresh scratch directory before the run, so rows share nothing on disk. The
// expected messages are put together from the string constants below, which hold the wording
// several rows have in common. A row with an empty err is a check too: it shows that the same kind
// of run stays silent when the trap is absent.
struct WarningCase {
  const char* label;
  std::vector<std::string> args;
  std::string input;  // in.txt
  std::string out, err;
};

class Warnings : public testing::TestWithParam<WarningCase> {};

// The three checks are EXPECT and not ASSERT, so a failing row shows its output, messages and
// status together. The comparison is of whole strings: a warning too many, a missing newline or
// two warnings in the other order fails the row.
TEST_P(Warnings, GoToStandardErrorAndLeaveTheResultsAndStatus) {
  const WarningCase& c = GetParam();
  const ScratchDir dir;
  dir.write("in.txt", c.input);
  const ProgramRun run = plenvask::test::runProgram(PLENVASK_SIM_PATH, c.args, dir);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, 0);
}

// GoogleTest makes the label part of the test's name, so labels must be unique in the table and
// hold letters, digits or underscores, no spaces or dashes.
std::string caseLabel(const testing::TestParamInfo<WarningCase>& tested) {
  return tested.param.label;
}

// This must stay above ONE_SAMPLE, which is built from it: namespace-scope objects of one source
// file are initialized in the order of their definitions.
const std::string WARNING = "plenvask-sim: warning: ";
const std::string ONE_SAMPLE = WARNING +
                               "every step has one sample per column, so its variance is 0; the "
                               "statistic across steps is --running 1\n";
// This is the tail of a message. A row puts WARNING, the step, the output and the two values in
// front of it, and the newline at its end lets the next warning follow directly.
const std::string LOST =
    ": the block's one-pass sums cancelled because the data's mean is large against its spread; "
    "subtract a value near the mean before the block (see \"Accuracy\" in man plenvask-sim, or "
    "\"Large offsets\" in the README; --no-accuracy-check turns this check off)\n";
// Five channels that lie 0.01 to 0.05 above 1e6 in the second step. The variance of two samples d
// apart is d*d/2, so the first channel should give about 0.00005 and the third 0.00045. The
// outputs expected below are instead multiples of 0.000244140625, which is the spacing of doubles
// near 2e12, the size of a sum of two such squares.
const std::string OFFSET_CHANNELS =
    "1e6 1e6 1e6 1e6 1e6\n"
    "1000000.01 1000000.02 1000000.03 1000000.04 1000000.05\n";

// The offset rows fix how often a loss is told. In the standard deviation row steps 2 and 3 both
// print 0 for differing data, yet one warning is expected, for step 2. With five losing channels
// three are told in full and the other two counted. The row with the check off expects the same
// outputs as the row before it, so the check may not alter results. In the last row the first
// frame's variance is 2 * (0.005 * 0.005 + 1) = 2.00005, with no offset to cancel.
INSTANTIATE_TEST_SUITE_P(
    Traps, Warnings,
    testing::Values(
        WarningCase{"nonRunningOnOneColumnOfOneSample",
                    {"--input", "in.txt"},
                    "1\n2\n",
                    "0\n0\n",
                    ONE_SAMPLE},
        WarningCase{"nonRunningOnFramesOfOneRow",
                    {"--input", "in.txt", "--frames", "--dims", "1,2"},
                    "1 2\n",
                    "0,0\n",
                    ONE_SAMPLE},
        // The modes given in order with --param are the ones the checks read.
        WarningCase{"noWarningForRunningGivenByParam",
                    {"--input", "in.txt", "--param", "1", "--param", "1", "--param", "0"},
                    "1\n2\n3\n",
                    "0\n0.7071067811865476\n1\n",
                    ""},
        WarningCase{"noWarningForFramesOfTwoRows",
                    {"--input", "in.txt", "--frames", "--dims", "2,1"},
                    "1 2\n",
                    "0.5\n",
                    ""},
        WarningCase{
            "resetPortWithoutRunningMode",
            {"--input", "in.txt", "--reset-port", "1"},
            "1 3\n",
            "2\n",
            WARNING + "--reset-port 1 without --running 1: the block then has no reset input\n" +
                WARNING +
                "non-running mode gave the variance of each step's 2 values, one row of the input "
                "each; for each column's variance over all rows, give --running 1 --last\n"},
        WarningCase{"largeOffsetRunningStandardDeviation",
                    {"--input", "in.txt", "--running", "1", "--fcn", "1"},
                    "1000000.01\n1000000.03\n1000000.02\n",
                    "0\n0\n0\n",
                    WARNING +
                        "step 2: output y1 is 0 where an accurate computation gives "
                        "0.01414213563690184" +
                        LOST},
        WarningCase{"aFewChannelsToldThenCounted",
                    {"--input", "in.txt", "--running", "1"},
                    OFFSET_CHANNELS,
                    "0,0,0,0,0\n0,0.000244140625,0.00048828125,0.000732421875,0.0009765625\n",
                    WARNING +
                        "step 2: output y1 is 0 where an accurate computation gives "
                        "5.000000009313226e-05" +
                        LOST + WARNING +
                        "step 2: output y2 is 0.000244140625 where an accurate computation "
                        "gives 0.00020000000037252903" +
                        LOST + WARNING +
                        "step 2: output y3 is 0.00048828125 where an accurate computation gives "
                        "0.0004500000008381903" +
                        LOST + WARNING +
                        "the accuracy check found 2 more channels whose output differs from the "
                        "accurate reference\n"},
        WarningCase{"accuracyCheckOff",
                    {"--input", "in.txt", "--running", "1", "--no-accuracy-check"},
                    OFFSET_CHANNELS,
                    "0,0,0,0,0\n0,0.000244140625,0.00048828125,0.000732421875,0.0009765625\n",
                    ""},
        WarningCase{
            "noAccuracyWarningWithoutAnOffset",
            {"--input", "in.txt", "--running", "1", "--complex", "--frames", "--dims", "2,1"},
            "0.01+1i 0.02-1i\n0.03 0.05i\n",
            "0,2.00005\n1.0001,0.6674583333333333\n",
            ""}),
    caseLabel);

}  // namespace
