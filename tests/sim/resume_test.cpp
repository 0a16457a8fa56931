// plenvask-sim over day1 with --save-state, then over day2 with --resume,
// prints what one run over both prints, in every mode and with a reset at
// the seam; a state that is not this run's is refused with status 2. A
// table's columns are taken by the names they were saved with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "program_run.h"
#include "sim/state/state_file.h"

namespace {

using plenvask::sim::SavedState;
using plenvask::test::ProgramRun;
using plenvask::test::ScratchDir;

// The highest step number a run can reach. The expected messages spell it out as
// 9223372036854775807, so they hold where long has 64 bits.
constexpr long LAST = std::numeric_limits<long>::max();

// The tests name files relative to the scratch directory, both when writing them and in these
// arguments.
ProgramRun sim(const std::vector<std::string>& args, const ScratchDir& dir) {
  return plenvask::test::runProgram(PLENVASK_SIM_PATH, args, dir);
}

struct SeamCase {
  const char* label;
  std::vector<std::string> options;
  std::vector<std::string> lines;   // one step each
  std::vector<std::string> resets;  // one value per step; empty: no reset input
  // Lines with an index below seam go to day1, the rest to day2, so the first step of day2 is
  // lines[seam].
  size_t seam;                      // the steps of day1
};

void PrintTo(const SeamCase& c, std::ostream* os) {
  *os << c.label;
}

// Takes the half-open range from first up to but not including end, so that cutting at the seam
// neither repeats a step nor drops one.
std::string joined(const std::vector<std::string>& lines, size_t first, size_t end) {
  std::string text;
  for (size_t i = first; i < end; ++i) text += lines[i] + "\n";
  return text;
}

class Seam : public testing::TestWithParam<SeamCase> {};

TEST_P(Seam, TwoRunsPrintWhatOneRunPrints) {
  const SeamCase& c = GetParam();
  const ScratchDir dir;
  const size_t steps = c.lines.size();
  dir.write("all.txt", joined(c.lines, 0, steps));
  dir.write("day1.txt", joined(c.lines, 0, c.seam));
  dir.write("day2.txt", joined(c.lines, c.seam, steps));
  // Both start from the case's options; only the run over everything and the day1 run are given
  // them.
  std::vector<std::string> whole = c.options, day1 = c.options;
  whole.insert(whole.end(), {"--input", "all.txt"});
  day1.insert(day1.end(), {"--input", "day1.txt", "--save-state", "s"});
  // The second run takes every setting from the state.
  std::vector<std::string> day2 = {"--input", "day2.txt", "--resume", "s"};
  // The reset values are cut at the same seam as the steps, so each run gets exactly one reset
  // value for each of its steps.
  if (!c.resets.empty()) {
    dir.write("r-all.txt", joined(c.resets, 0, steps));
    dir.write("r1.txt", joined(c.resets, 0, c.seam));
    dir.write("r2.txt", joined(c.resets, c.seam, steps));
    whole.insert(whole.end(), {"--reset", "r-all.txt"});
    day1.insert(day1.end(), {"--reset", "r1.txt"});
    day2.insert(day2.end(), {"--reset", "r2.txt"});
  }
  // The order matters: the declarators are evaluated from left to right, and the second run reads
  // the state file "s" that the first one writes.
  const ProgramRun one = sim(whole, dir), first = sim(day1, dir), second = sim(day2, dir);
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  // Text is compared, not numbers, so the state has to carry enough precision for every printed
  // digit to come out the same.
  EXPECT_EQ(first.out + second.out, one.out);
  // Warnings are held to the same rule: one told in day1 must not come again in day2, and none may
  // be lost at the seam.
  EXPECT_EQ(first.err + second.err, one.err);
}

// Seven steps of three values; the reset lists used with it have seven entries for that reason.
const std::vector<std::string> THREE_WIDE = {"1 2 3",    "4 -1 0.5", "2 2 2", "1e3 7 -3",
                                             "0.25 8 1", "6 6 6",    "-2 0 9"};

// RunningStdWithResets resets at steps 3 and 6, one on each side of its seam, and ResetAtTheSeam
// at step 4, the first of day2. SeamAfterTheFirstStep saves a state that has seen a single sample.
// In the accuracy cases 1.0000000000000002e9 is about 2e-7 above 1e9, only two steps of a double
// at that size, so the variance is lost in rounding. The last case has three such values in step 3
// and two in step 4, all before the seam.
INSTANTIATE_TEST_SUITE_P(
    Modes, Seam,
    testing::Values(SeamCase{"RunningVariance", {"--running", "1"}, THREE_WIDE, {}, 3},
                    SeamCase{"RunningStdWithResets",
                             {"--fcn", "1", "--running", "1", "--reset-port", "1"},
                             THREE_WIDE,
                             {"0", "0", "1", "0", "0", "1", "0"},
                             4},
                    SeamCase{"ResetAtTheSeam",
                             {"--running", "1", "--reset-port", "1"},
                             THREE_WIDE,
                             {"0", "0", "0", "1", "0", "0", "0"},
                             3},
                    SeamCase{"SeamAfterTheFirstStep", {"--running", "1"}, THREE_WIDE, {}, 1},
                    SeamCase{"Frames",
                             {"--running", "1", "--frames", "--dims", "2,2"},
                             {"1 2 3 4", "5 6 7 8", "0 1 0 1", "9 9 1 2", "3 3 3 4"},
                             {},
                             2},
                    SeamCase{"Complex",
                             {"--running", "1", "--complex"},
                             {"1+2i 3-1i", "0.5+0i -2+4i", "1+1i 1+1i", "7-3i 0+0i", "2+2i -1-1i"},
                             {},
                             2},
                    SeamCase{"Single", {"--running", "1", "--single"}, THREE_WIDE, {}, 5},
                    SeamCase{"NonRunning", {}, THREE_WIDE, {}, 2},
                    // The accuracy check goes on where it was: the loss found before the
                    // seam is not told again after it.
                    SeamCase{"AccuracyWarningBeforeTheSeam",
                             {"--running", "1"},
                             {"1e9", "1e9", "1.0000000000000002e9", "1e9", "1e9", "1e9"},
                             {},
                             4},
                    // More losses than are told one by one: the run that ends the
                    // simulation counts the rest, those before the seam included.
                    SeamCase{"AccuracyFindingsCountedAtTheEnd",
                             {"--running", "1"},
                             {"1e9 1e9 1e9 1e9 1e9", "1e9 1e9 1e9 1e9 1e9",
                              "1.0000000000000002e9 1.0000000000000002e9 1.0000000000000002e9 "
                              "1e9 1e9",
                              "1e9 1e9 1e9 1.0000000000000002e9 1.0000000000000002e9",
                              "1e9 1e9 1e9 1e9 1e9"},
                             {},
                             4}),
    [](const testing::TestParamInfo<SeamCase>& c) { return std::string(c.param.label); });

TEST(Resume, StepNumbersAndTimesGoOn) {
  const ScratchDir dir;
  dir.write("day1.txt", "1\n2\n3\n");
  dir.write("day2.txt", "4\n5\n");
  const ProgramRun first = sim({"--input", "day1.txt", "--running", "1", "--sample-time", "0.5",
                                "--offset", "0.25", "--save-state", "s"},
                               dir);
  ASSERT_EQ(first.status, 0) << first.err;
  // Sample time and offset are not given again; the times below are right only if both came from
  // the state.
  const ProgramRun second =
      sim({"--input", "day2.txt", "--resume", "s", "--output-format", "csv"}, dir);
  // Time is offset plus (step - 1) times sample time: step 4 gives 0.25 + 3 * 0.5 = 1.75. The
  // values are the variances of 1 to 4 and of 1 to 5, so the three samples of day1 still count.
  EXPECT_EQ(second.out, "step,time,y1\n4,1.75,1.6666666666666667\n5,2.25,2.5\n");
  EXPECT_EQ(second.status, 0) << second.err;
}

TEST(Resume, StepsCountsTheStepsOfThisRun) {
  const ScratchDir dir;
  dir.write("day1.txt", "1\n2\n3\n");
  dir.write("day2.txt", "4\n5\n6\n");
  ASSERT_EQ(sim({"--input", "day1.txt", "--running", "1", "--save-state", "s"}, dir).status, 0);
  // The state already stands at step 3. If --steps counted from the start of the simulation, a
  // limit of 1 would leave nothing to print; instead step 4 is printed, the variance of 1 to 4.
  EXPECT_EQ(sim({"--input", "day2.txt", "--resume", "s", "--steps", "1"}, dir).out,
            "1.6666666666666667\n");
}

struct RefusalCase {
  const char* label;
  std::vector<std::string> args;  // after --input day2.txt
  // The whole of standard error, compared exactly.
  std::string err;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.label;
}

class ResumeRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ResumeRefusal, ExitsWithStatus2NamingWhatDiffers) {
  const ScratchDir dir;
  dir.write("day1.txt", "1 2\n3 4\n");
  dir.write("day2.txt", "5 6\n");
  dir.write("wide.txt", "5 6 7\n");
  // A plain table, handed to --resume by the NotAStateFile case.
  dir.write("text.txt", "1 2\n");
  ASSERT_EQ(sim({"--input", "day1.txt", "--running", "1", "--save-state", "s"}, dir).status, 0);
  const std::string state = dir.read("s");
  // The first half of a good state file, so its header is intact and still announces the full
  // size.
  dir.write("cut", state.substr(0, state.size() / 2));
  std::vector<std::string> args = {"--input", "day2.txt"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const ProgramRun run = sim(args, dir);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(run.status, 2);
  // The refusal has to come before the first step is printed.
  EXPECT_EQ(run.out, "");
}

// A setting left out is taken from the state, but one that is given must agree with it. Day1 ran
// without --fcn, --sample-time or --single, so the messages show the defaults 0, 1 and double as
// saved. In CutFile the numbers are the real file sizes, 982 and its half 491; a change to what a
// state holds changes both.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ResumeRefusal,
    testing::Values(
        RefusalCase{"OtherStatistic",
                    {"--resume", "s", "--fcn", "1"},
                    "plenvask-sim: s: the state was saved with --fcn 0; this run has --fcn 1\n"},
        RefusalCase{"OtherSampleTime",
                    {"--resume", "s", "--sample-time", "2"},
                    "plenvask-sim: s: the state was saved with --sample-time 1; this run has "
                    "--sample-time 2\n"},
        RefusalCase{"OtherPrecision",
                    {"--resume", "s", "--single"},
                    "plenvask-sim: s: the state was saved with data of type double; this run has "
                    "data of type single\n"},
        RefusalCase{"CutFile",
                    {"--resume", "cut"},
                    "plenvask-sim: cut: the state file is cut short (491 bytes where its header "
                    "announces 982)\n"},
        RefusalCase{"NotAStateFile",
                    {"--resume", "text.txt"},
                    "plenvask-sim: text.txt: not a state file (it does not begin with "
                    "PLVSTATE)\n"}),
    [](const testing::TestParamInfo<RefusalCase>& c) { return std::string(c.param.label); });

// A continued table: day1's columns a and b saved, then day2 read; the
// reference is one run over both files with their columns matched by name.
struct NamedCase {
  const char* label;
  std::string day1;                // empty: the state is the version-1 file of a and b
  std::vector<std::string> first;  // day1's options
  std::string day2;
  std::vector<std::string> second;  // day2's options
  // Standard output and standard error of the second run, each compared as a whole.
  std::string out, err;
  int status;
};

void PrintTo(const NamedCase& c, std::ostream* os) {
  *os << c.label;
}

class NamedColumns : public testing::TestWithParam<NamedCase> {};

TEST_P(NamedColumns, AreTakenByTheNamesTheStateWasSavedWith) {
  const NamedCase& c = GetParam();
  const ScratchDir dir;
  // A state in the version-1 format is kept as a data file and put where the day1 run would have
  // left its own.
  if (c.day1.empty()) {
    std::filesystem::copy_file(std::string(SIM_TEST_DATA_DIR) + "/version1-columns-a-b.state",
                               dir.path() / "s");
  } else {
    dir.write("day1.csv", c.day1);
    std::vector<std::string> first = {"--input", "day1.csv", "--running", "1", "--save-state", "s"};
    first.insert(first.end(), c.first.begin(), c.first.end());
    const ProgramRun saved = sim(first, dir);
    // A failed first run stops the test here with its message, before a missing state file could
    // be mistaken for the fault of the second run.
    ASSERT_EQ(saved.status, 0) << saved.err;
  }
  dir.write("day2.csv", c.day2);
  // The csv format prints a line of column names, so the expected output shows which names were
  // used and in what order, besides the values.
  std::vector<std::string> second = {"--input", "day2.csv",        "--resume",
                                     "s",       "--output-format", "csv"};
  second.insert(second.end(), c.second.begin(), c.second.end());
  const ProgramRun run = sim(second, dir);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

// Column b is 100 times column a, so its variance is 10000 times as large and a mix-up of the two
// cannot go unnoticed.
const char* const DAY1_AB = "a,b\n1,100\n2,200\n";
// a: the variance of 1, 2, 3 and of 1 to 4; b: of 100, 200, 300 and of 100 to 400.
const char* const A_THEN_B =
    "step,time,a,b\n3,2,1,10000\n4,3,1.6666666666666667,16666.666666666668\n";

// Cases matched by name print a before b, the order of the state, whatever the order in day2. In
// Version1StateByPlace the columns are joined by place: 300 follows 1 and 2, whose mean is 101,
// giving (10000 + 9801 + 39601) / 2 = 29701, and 3 follows 100 and 200, giving 9703. In
// ColumnsGivenPickThem, "2,1" on a file with b first picks a and then b. A saved name that is
// absent or found twice is refused, with no output.
INSTANTIATE_TEST_SUITE_P(
    Resume, NamedColumns,
    testing::Values(
        NamedCase{"InAnotherOrder",
                  DAY1_AB,
                  {"--header"},
                  "b,a\n300,3\n400,4\n",
                  {"--header"},
                  A_THEN_B,
                  "",
                  0},
        NamedCase{"AmongOtherColumns",
                  DAY1_AB,
                  {"--header"},
                  "c,b,x,a\n9,300,9,3\n9,400,9,4\n",
                  {"--header"},
                  A_THEN_B,
                  "",
                  0},
        // The first line is taken as the names without --header, with a warning.
        NamedCase{"HeaderFoundWithoutTheOption",
                  DAY1_AB,
                  {"--header"},
                  "b,a\n300,3\n400,4\n",
                  {},
                  A_THEN_B,
                  "plenvask-sim: warning: day2.csv:1: took the first line as the column names "
                  "(give --header to say so)\n",
                  0},
        NamedCase{"WithTheirTimeStamps",
                  "when,a,b\n2024-03-01 10:00:00,1,100\n2024-03-01 11:00:00,2,200\n",
                  {"--header", "--time-column"},
                  "when,b,a\n2024-03-02 10:00:00,300,3\n2024-03-02 11:00:00,400,4\n",
                  {"--header", "--time-column"},
                  "step,when,a,b\n3,2024-03-02 10:00:00,1,10000\n"
                  "4,2024-03-02 11:00:00,1.6666666666666667,16666.666666666668\n",
                  "",
                  0},
        // No names to go by: the columns by their places, as before names were saved.
        NamedCase{"FileWithoutHeaderByPlace",
                  DAY1_AB,
                  {"--header"},
                  "3,300\n4,400\n",
                  {},
                  A_THEN_B,
                  "",
                  0},
        NamedCase{"Version1StateByPlace",
                  "",
                  {},
                  "b,a\n300,3\n400,4\n",
                  {"--header"},
                  "step,time,b,a\n3,2,29701,9703\n4,3,42150.916666666664,8820.916666666666\n",
                  "",
                  0},
        // --columns picks the columns itself, the state's names aside.
        NamedCase{"ColumnsGivenPickThem",
                  DAY1_AB,
                  {"--header"},
                  "b,a\n300,3\n400,4\n",
                  {"--header", "--columns", "2,1"},
                  A_THEN_B,
                  "",
                  0},
        NamedCase{"ASavedNameMissing",
                  DAY1_AB,
                  {"--header"},
                  "b,c\n300,3\n400,4\n",
                  {"--header"},
                  "",
                  "plenvask-sim: s: the state was saved with the columns 'a' and 'b'; this run's "
                  "input has the columns 'b' and 'c'\n",
                  2},
        NamedCase{"ASavedNameTwice",
                  DAY1_AB,
                  {"--header"},
                  "a,b,a\n3,300,3\n4,400,4\n",
                  {"--header"},
                  "",
                  "plenvask-sim: s: the state was saved with the columns 'a' and 'b'; this run's "
                  "input has the columns 'a', 'b' and 'a' ('a' twice)\n",
                  2}),
    [](const testing::TestParamInfo<NamedCase>& c) { return std::string(c.param.label); });

// The state of a run over "1 2\n3 4\n", changed as anyone can change one
// (the checksum is documented), written as t.
void writeChangedState(const ScratchDir& dir, void (*change)(SavedState&)) {
  // Two steps of two columns, so the state passed to change has steps equal to 2 and the default
  // sample time of 1.
  dir.write("day1.txt", "1 2\n3 4\n");
  // ASSERT_EQ needs a function returning void, and it leaves only this helper: the calling test
  // goes on, without a file "t".
  ASSERT_EQ(sim({"--input", "day1.txt", "--running", "1", "--save-state", "s"}, dir).status, 0);
  SavedState state = plenvask::sim::decodeState(dir.read("s"), "s");
  change(state);
  // The state is encoded anew, not patched in its bytes, so the file is well formed and a refusal
  // comes from the changed setting.
  dir.write("t", plenvask::sim::encodeState(state));
}

struct ChangedCase {
  const char* label;
  // A plain function pointer, so a lambda given here cannot capture anything.
  void (*change)(SavedState&);
  std::string err;
};

void PrintTo(const ChangedCase& c, std::ostream* os) {
  *os << c.label;
}

class ChangedState : public testing::TestWithParam<ChangedCase> {};

// The second run gives no settings of its own, so whatever is refused can only have come from the
// state file.
TEST_P(ChangedState, IsRefusedAsTheCommandLineRefusesItsSetting) {
  const ScratchDir dir;
  writeChangedState(dir, GetParam().change);
  dir.write("day2.txt", "5 6\n");
  const ProgramRun run = sim({"--input", "day2.txt", "--resume", "t"}, dir);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
}

// The common start of three messages, naming the state file and then the option the bad value
// belongs to. A std::string, so that the found value can be joined on with +.
const std::string PERIOD =
    "plenvask-sim: t: --sample-time: expected 0 (continuous) or a positive finite number, found ";

// NaN has a case of its own because every ordering comparison with it is false, so a check for
// negative values alone would let it pass. An offset of 1 equals the saved sample time of 1 and is
// refused, since the offset must be strictly smaller. With steps at LAST the run is refused before
// it prints anything.
INSTANTIATE_TEST_SUITE_P(
    Settings, ChangedState,
    testing::Values(
        ChangedCase{"NegativeSampleTime", [](SavedState& s) { s.sampleTime = -1; },
                    PERIOD + "'-1'\n"},
        ChangedCase{"NanSampleTime",
                    [](SavedState& s) { s.sampleTime = std::numeric_limits<double>::quiet_NaN(); },
                    PERIOD + "'nan'\n"},
        ChangedCase{"InfiniteSampleTime",
                    [](SavedState& s) { s.sampleTime = std::numeric_limits<double>::infinity(); },
                    PERIOD + "'inf'\n"},
        ChangedCase{"OffsetNotBelowTheSampleTime", [](SavedState& s) { s.offsetTime = 1; },
                    "plenvask-sim: t: --offset: expected a number of at least 0 and smaller than "
                    "the sample time, found '1'\n"},
        // Its parameters are not this block's: the name is told before they are used.
        ChangedCase{"AnotherBlocksState",
                    [](SavedState& s) {
                      s.blockName = "other";
                      s.params = {1, 2, 3, 4, 5};
                    },
                    "plenvask-sim: t: the state was saved with the block other; this run has the "
                    "block melquarvent\n"},
        ChangedCase{"NoRoomForAStep", [](SavedState& s) { s.steps = LAST; },
                    "plenvask-sim: t: the simulation is at step 9223372036854775807: 1 more step "
                    "would pass step 9223372036854775807, the last it counts\n"}),
    [](const testing::TestParamInfo<ChangedCase>& c) { return std::string(c.param.label); });

TEST(Resume, StepsAreCountedUpToTheLastAndNoFurther) {
  const ScratchDir dir;
  // Leaves room for exactly one step, while the input has two.
  writeChangedState(dir, [](SavedState& s) { s.steps = LAST - 1; });
  dir.write("day2.txt", "5 6\n7 8\n");
  const ProgramRun run =
      sim({"--input", "day2.txt", "--resume", "t", "--output-format", "csv"}, dir);
  // The time is step - 1, but near 2 to the power 63 doubles below it lie 1024 apart, so it is
  // rounded up to 9223372036854775808 and prints larger than the step. The values are the
  // variances of 1, 3, 5 and of 2, 4, 6: changing steps leaves the statistic's own sample count
  // alone.
  EXPECT_EQ(run.out, "step,time,y1,y2\n9223372036854775807,9223372036854775808,4,4\n");
  // The step that still fitted has been printed by the time this error comes. The message does not
  // begin with the state's name "t", as it does when there is no room for even the first step.
  EXPECT_EQ(run.err,
            "plenvask-sim: the simulation is at step 9223372036854775807: 1 more step would pass "
            "step 9223372036854775807, the last it counts\n");
  EXPECT_EQ(run.status, 2);
}

// --steps past the last step limits nothing; an input that ends there fits.
TEST(Resume, StepsBeyondTheLastLimitNothing) {
  const ScratchDir dir;
  // Two steps are left and the input has two. Adding the 5 of --steps to the saved count would go
  // past the largest long, so the limit must not be computed as that plain sum.
  writeChangedState(dir, [](SavedState& s) { s.steps = LAST - 2; });
  dir.write("day2.txt", "5 6\n7 8\n");
  const ProgramRun run = sim({"--input", "day2.txt", "--resume", "t", "--steps", "5"}, dir);
  // The second line is the variance of 1, 3, 5, 7 and of 2, 4, 6, 8: squared deviations of 9, 1, 1
  // and 9 give 20 / 3.
  EXPECT_EQ(run.out, "4,4\n6.666666666666667,6.666666666666667\n");
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(SaveState, OntoAFifoIsRefusedAndLeavesIt) {
  const ScratchDir dir;
  dir.write("day1.txt", "1 2\n");
  // Opening a FIFO for writing normally blocks until a reader comes, and none does here, so the
  // program has to look at the kind of file before it opens it.
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  const ProgramRun run = sim({"--input", "day1.txt", "--save-state", "fifo"}, dir);
  EXPECT_EQ(run.err, "plenvask-sim: cannot write 'fifo': it is a FIFO, not a regular file\n");
  EXPECT_EQ(run.status, 2);
  struct stat status {};
  // lstat looks at the name itself without following a link. The check shows that the FIFO is
  // still in place and was neither removed nor replaced by a regular file.
  ASSERT_EQ(lstat((dir.path() / "fifo").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
