// plenvask-sim end to end, run as a separate process against the built block:
// standard output, standard error and the exit status of every mode and of
// the failures a user meets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"
#include "sim/base/version.h"

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::ScratchDir;

using Files = std::vector<std::pair<std::string, std::string>>;

// Runs the program on small inputs and compares what it prints and how it ends with fixed
// expectations. Most of this is table driven: a RunCase row goes through runInScratch, which
// writes its files and starts the program, and the one TEST_P body compares the three results.
// Four suites feed that body: successful runs, refusals by the block, usage and input errors, and
// code generation records. The ProgramFiles tests at the end call runProgram themselves, because
// they need an output file, copies of the plug-in, the shipped examples, or a comparison of only
// part of the text.
struct RunCase {
  // Makes status and stdinText optional, so a plain successful row ends after its error text. A
  // row that supplies standard input must still give the status before it, as
  // inputFromStandardInput does with 0. The arguments are taken by value and moved into the
  // members, whose initializers follow the order of declaration.
  RunCase(const char* label_, std::vector<std::string> args_, Files files_, std::string out_,
          std::string err_, int status_ = 0, std::string stdinText_ = "")
      : label(label_),
        args(std::move(args_)),
        files(std::move(files_)),
        out(std::move(out_)),
        err(std::move(err_)),
        status(status_),
        stdinText(std::move(stdinText_)) {}
  // Points to a string literal in each row, so nothing has to own or free it. caseName turns it
  // into the test's name, which limits it to letters, digits and underscores, without duplicates
  // in a suite.
  const char* label;
  std::vector<std::string> args;
  Files files;
  // Compared in full with what the run printed. The two streams are kept apart, so a warning that
  // moved to standard output would fail both comparisons.
  std::string out, err;
  // The rows use 0 for a finished run, 1 when the block refuses its parameters, and 2 for a usage
  // error or unreadable input.
  int status;
  // Matters to a row that reads its input with --input -; elsewhere it stays empty.
  std::string stdinText;
};

// Lets GoogleTest name the row in its reports instead of dumping the object's bytes.
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.label;
}

// The caller passes dir in and keeps it, so the directory outlives the run.
ProgramRun runInScratch(const RunCase& c, const ScratchDir& dir) {
  // The files go in first because the arguments refer to them by bare name in the run's working
  // directory.
  for (const auto& [name, content] : c.files) dir.write(name, content);
  return plenvask::test::runProgram(PLENVASK_SIM_PATH, c.args, dir, c.stdinText);
}

class Program : public testing::TestWithParam<RunCase> {};

// The same body serves successes and failures alike: a failed run must also leave exactly the
// expected output behind, including any steps finished before the error.
TEST_P(Program, PrintsTheExpectedTextAndExitStatus) {
  const RunCase& c = GetParam();
  const ScratchDir dir;
  const ProgramRun run = runInScratch(c, dir);
  EXPECT_EQ(run.out, c.out) << c.label;
  EXPECT_EQ(run.err, c.err) << c.label;
  EXPECT_EQ(run.status, c.status) << c.label;
}

// Shared by the four suites as their name generator, so a test can be picked by its label with a
// GoogleTest filter.
std::string caseName(const testing::TestParamInfo<RunCase>& tested) {
  return tested.param.label;
}

// One value per line makes four steps of one channel. The running variance over them is 0, 0.5, 1
// and 5 / 3 = 1.6667. The refusal rows use it as valid input, so that what is refused can only be
// the option.
const std::string ONE_TO_FOUR = "1\n2\n3\n4\n";

// The accuracy check's warning on the traps of the one-pass sums.
const std::string ACCURACY = "plenvask-sim: warning: step 1: ";
// Has to be defined above CONSTANT, which copies it: objects in one source file are initialized
// from top to bottom, and in the other order CONSTANT would read a string that is not yet
// constructed.
const std::string SEE =
    " (see \"Accuracy\" in man plenvask-sim, or \"Large offsets\" in the README; "
    "--no-accuracy-check turns this check off)\n";
// The part of the warning that follows the printed value. A row builds the whole line as ACCURACY
// + "output y1 is 2" + CONSTANT, so only the value differs between the rows with equal samples.
const std::string CONSTANT =
    " where the exact answer is 0: every sample is the same, and the block's one-pass sums did "
    "not cancel to 0; subtract a value near the mean before the block" +
    SEE;

// The closing note of a non-running run on steps of `values` values.
std::string rowNote(const std::string& values, const std::string& statistic = "variance") {
  // The count is passed as text and must equal the number of values on one input line, 4 for "1 2
  // 3 4". Where a run also has an accuracy warning, this note comes after it, which is why the
  // rows append it last.
  return "plenvask-sim: warning: non-running mode gave the " + statistic + " of each step's " +
         values + " values, one row of the input each; for each column's " + statistic +
         " over all rows, give --running 1 --last\n";
}

INSTANTIATE_TEST_SUITE_P(
    Simulations, Program,
    testing::Values(
        RunCase{"nonRunningVariancePerStep",
                {"--input", "in.txt"},
                {{"in.txt", "1 2 3 4\n4,3,2,1\n"}},
                "1.6666666666666667\n1.6666666666666667\n",
                rowNote("4")},
        RunCase{"nonRunningStandardDeviation",
                {"--input", "in.txt", "--fcn", "1"},
                {{"in.txt", "2 4 4 4 5 5 7 9\n"}},
                "2.138089935299395\n",
                rowNote("8", "standard deviation")},
        RunCase{"onePassCancellationIsNotClamped",
                {"--input", "in.txt"},
                {{"in.txt", "0.1 0.1 0.1\n"}},
                "-1.734723475976807e-18\n",
                ACCURACY + "output y1 is -1.734723475976807e-18" + CONSTANT + rowNote("3")},
        RunCase{"squareRootOfANegativeVarianceIsNan",
                {"--input", "in.txt", "--fcn", "1"},
                {{"in.txt", "0.1 0.1 0.1\n"}},
                "nan\n",
                ACCURACY + "output y1 is nan" + CONSTANT + rowNote("3", "standard deviation")},
        RunCase{"largeOffsetLosesTheSpread",
                {"--input", "in.txt"},
                {{"in.txt", "100000000.1 100000000.1 100000000.1\n"}},
                // Equal samples: the exact answer is 0, and 2 is lost.
                "2\n",
                ACCURACY + "output y1 is 2" + CONSTANT + rowNote("3")},
        RunCase{"frameBasedColumnsNonRunning",
                {"--input", "in.txt", "--dims", "3,2", "--frames"},
                {{"in.txt", "1 2 3 4 5 6\n"}},
                "1,1\n",
                ""},
        RunCase{"runningVariance",
                {"--input", "in.txt", "--running", "1"},
                {{"in.txt", ONE_TO_FOUR}},
                "0\n0.5\n1\n1.6666666666666667\n",
                ""},
        RunCase{"runningStandardDeviationWithReset",
                {"--input", "in.txt", "--running", "1", "--reset-port", "1", "--fcn", "1",
                 "--reset", "r.txt"},
                {{"in.txt", ONE_TO_FOUR}, {"r.txt", "0\n0\n1\n0\n"}},
                "0\n0.7071067811865476\n0\n0.7071067811865476\n",
                ""},
        RunCase{"runningWithBooleanReset",
                {"--input", "in.txt", "--running", "1", "--reset-port", "1", "--reset", "r.txt",
                 "--reset-type", "boolean"},
                {{"in.txt", ONE_TO_FOUR}, {"r.txt", "0\n0\n1\n0\n"}},
                "0\n0.5\n0\n0.5\n",
                ""},
        RunCase{"runningFrames",
                {"--input", "in.txt", "--running", "1", "--dims", "2,1", "--frames"},
                {{"in.txt", "1 2\n3 4\n"}},
                "0,0.5\n1,1.6666666666666667\n",
                ""},
        RunCase{"runningComplex",
                {"--input", "in.txt", "--running", "1", "--complex"},
                {{"in.txt", "1+2i\n3+4i\n"}},
                "0\n4\n",
                ""},
        RunCase{"runningSinglePrecision",
                {"--input", "in.txt", "--running", "1", "--single"},
                {{"in.txt", ONE_TO_FOUR}},
                "0\n0.5\n1\n1.6666666\n",
                ""},
        RunCase{"stepsLimitTheRun",
                {"--input", "in.txt", "--running", "1", "--steps", "2"},
                {{"in.txt", ONE_TO_FOUR}},
                "0\n0.5\n",
                ""},
        RunCase{"inputFromStandardInput",
                {"--input", "-"},
                {},
                "0.5\n",
                rowNote("2"),
                0,
                "# one step\n1,2\n"},
        RunCase{"directCall",
                {"--direct", "--fcn", "1", "--running", "1", "--reset-port", "1"},
                {},
                "0,0,0,0,0,0,0,3,0,0,0,0,0,0,0,0,0,0,0,5200229,0,0,0,8192,0,0,0,0,0,0,0,0,0,0,0,0,"
                "0,0\n",
                ""}),
    caseName);

// Opens the refusals that come from the block's own checks. Usage errors and errors in input files
// have other prefixes, which the rows below spell out.
const std::string ERROR = "plenvask-sim: error: ";
// Expected after usage errors only, where the command line itself is at fault. A file that cannot
// be read, or a wrong value inside one, does not bring it.
const std::string HINT = "Try 'plenvask-sim --help' for more information.\n";

// All of these end with status 1 and print no step, since the block refuses before the first one.
// With --running=3 and --reset-port 3 both are wrong, yet only the reset flag is reported: the
// order of the block's checks decides, not the order on the command line. The values 0.5 and nan
// show that a parameter must equal 0 or 1 and is not rounded to one of them. That row also covers
// the --name=value spelling.
INSTANTIATE_TEST_SUITE_P(
    BlockRefusals, Program,
    testing::Values(
        RunCase{
            "refusedFcn",
            {"--input", "in.txt", "--fcn", "2"},
            {{"in.txt", ONE_TO_FOUR}},
            "",
            ERROR + "--fcn 2: Fcn parameter must be 0 (variance) or 1 (standard deviation) only.\n",
            1},
        RunCase{"refusedRunning",
                {"--input", "in.txt", "--running", "0.5"},
                {{"in.txt", ONE_TO_FOUR}},
                "",
                ERROR + "--running 0.5: Parameter must be 0 (non-running) or 1 (running) only.\n",
                1},
        RunCase{"firstRefusedOfTwoAsTheBlockChecksThem",
                {"--input", "in.txt", "--running=3", "--reset-port", "3"},
                {{"in.txt", ONE_TO_FOUR}},
                "",
                ERROR + "--reset-port 3: Reset inport flag must be 0 or 1.\n",
                1},
        RunCase{"refusedResetPort",
                {"--input", "in.txt", "--reset-port", "nan"},
                {{"in.txt", ONE_TO_FOUR}},
                "",
                ERROR + "--reset-port nan: Reset inport flag must be 0 or 1.\n",
                1},
        RunCase{
            "refusedDataType",
            {"--input", "in.txt", "--data-type", "int8"},
            {{"in.txt", ONE_TO_FOUR}},
            "",
            ERROR + "Port data types must be either single- or double-precision floating point.\n",
            1},
        RunCase{"continuousSampleTimeInRunningMode",
                {"--input", "in.txt", "--running", "1", "--sample-time", "0"},
                {{"in.txt", ONE_TO_FOUR}},
                "",
                ERROR +
                    "Input to running variance and running standard deviation blocks must have a "
                    "discrete sample time.\n",
                1}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    UsageAndInputErrors, Program,
    testing::Values(
        RunCase{"wrongCountOnLine7WritesTheStepsBefore",
                {"--input", "in.txt"},
                {{"in.txt", "# two per step\n1 2\n3 4\n\n5 6\n7 8\n9 10 11\n12 13\n"}},
                "0.5\n0.5\n0.5\n0.5\n",
                "plenvask-sim: in.txt:7: expected 2 values, found 3\n",
                2},
        RunCase{"badNumber",
                {"--input", "in.txt"},
                {{"in.txt", "1 2\n3 abc\n"}},
                "0.5\n",
                "plenvask-sim: in.txt:2: value 2: expected a real number, found 'abc'\n",
                2},
        RunCase{"unknownOption",
                {"--input", "in.txt", "--bogus"},
                {{"in.txt", ONE_TO_FOUR}},
                "",
                "plenvask-sim: usage error: unknown option '--bogus'\n" + HINT,
                2},
        RunCase{"missingResetFile",
                {"--input", "in.txt", "--running", "1", "--reset-port", "1", "--reset", "none.txt"},
                {{"in.txt", ONE_TO_FOUR}},
                "",
                "plenvask-sim: cannot read 'none.txt': No such file or directory\n",
                2},
        RunCase{"missingInputFile",
                {"--input", "none.txt"},
                {},
                "",
                "plenvask-sim: cannot read 'none.txt': No such file or directory\n",
                2},
        RunCase{
            "resetFileRequiredWithAResetInput",
            {"--input", "in.txt", "--running", "1", "--reset-port", "1"},
            {{"in.txt", ONE_TO_FOUR}},
            "",
            "plenvask-sim: usage error: the block has a reset input: --reset FILE is required\n" +
                HINT,
            2},
        RunCase{"resetFileRefusedWithoutAResetInput",
                {"--input", "in.txt", "--running", "1", "--reset", "r.txt"},
                {{"in.txt", ONE_TO_FOUR}, {"r.txt", "0\n0\n0\n0\n"}},
                "",
                "plenvask-sim: usage error: --reset: the block has no reset input (it has one in "
                "running mode with --reset-port 1)\n" +
                    HINT,
                2},
        RunCase{"resetFileEndsTooSoon",
                {"--input", "in.txt", "--running", "1", "--reset-port", "1", "--reset", "r.txt"},
                {{"in.txt", ONE_TO_FOUR}, {"r.txt", "0\n"}},
                "0\n",
                "plenvask-sim: r.txt:2: expected a reset value for step 2, found the end of the "
                "file\n",
                2},
        RunCase{"resetValueOutsideItsType",
                {"--input", "in.txt", "--running", "1", "--reset-port", "1", "--reset", "r.txt",
                 "--reset-type", "uint8"},
                {{"in.txt", ONE_TO_FOUR}, {"r.txt", "0\n-1\n"}},
                "0\n",
                "plenvask-sim: r.txt:2: expected a uint8 integer (0 to 255), found '-1'\n",
                2}),
    caseName);

// The code-generation record of each parameter combination.
INSTANTIATE_TEST_SUITE_P(
    CodeGeneration, Program,
    testing::Values(
        RunCase{
            "varianceNonRunning",
            {"--codegen", "-", "--dims", "3", "--fcn", "0", "--running", "0", "--reset-port", "0"},
            {},
            "SFcnParamSettings {\n  Fcn 0\n  isRunning \"No\"\n  isRstPort \"No\"\n}\n",
            ""},
        RunCase{
            "standardDeviationNonRunningResetFlagIgnored",
            {"--codegen", "-", "--dims", "3", "--fcn", "1", "--running", "0", "--reset-port", "1"},
            {},
            "SFcnParamSettings {\n  Fcn 1\n  isRunning \"No\"\n  isRstPort \"No\"\n}\n",
            ""},
        RunCase{
            "varianceRunning",
            {"--codegen", "-", "--dims", "3", "--fcn", "0", "--running", "1", "--reset-port", "0"},
            {},
            "SFcnParamSettings {\n  Fcn 0\n  isRunning \"Yes\"\n  isRstPort \"No\"\n}\n",
            ""},
        RunCase{
            "standardDeviationRunningWithReset",
            {"--codegen", "-", "--dims", "3", "--fcn", "1", "--running", "1", "--reset-port", "1"},
            {},
            "SFcnParamSettings {\n  Fcn 1\n  isRunning \"Yes\"\n  isRstPort \"Yes\"\n}\n",
            ""}),
    caseName);

TEST(ProgramFiles, OutputFileGetsTheStepsAndStandardOutputNothing) {
  const ScratchDir dir;
  dir.write("in.txt", ONE_TO_FOUR);
  // The output file's name is relative, so the file appears in the scratch directory, where
  // dir.read finds it.
  const ProgramRun run = plenvask::test::runProgram(
      PLENVASK_SIM_PATH, {"--input", "in.txt", "--running", "1", "--output", "out.txt"}, dir);
  // Streams the program's error text so that a failure shows the cause and not just a number.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The file holds the same text that the runningVariance row expects on standard output.
  EXPECT_EQ(dir.read("out.txt"), "0\n0.5\n1\n1.6666666666666667\n");
}

// Uses two copies of one plug-in to show that the file's name without its directory and extension
// is what has to match the name built into it.
TEST(ProgramFiles, BlockIsNamedByItsFileSoARenamedCopyFailsTheNameCheck) {
  const ScratchDir dir;
  dir.write("in.txt", "1 2\n");
  std::filesystem::copy_file(MELQUARVENT_MODULE_PATH, dir.path() / "other.so");
  // copy_file does not create directories, so lib has to exist before the second copy.
  std::filesystem::create_directory(dir.path() / "lib");
  std::filesystem::copy_file(MELQUARVENT_MODULE_PATH, dir.path() / "lib" / "melquarvent.so");

  // The control run: the copy has moved to another directory but kept its name, so a failure of
  // the renamed copy below is due to the name and not to copying.
  const ProgramRun sameName = plenvask::test::runProgram(
      PLENVASK_SIM_PATH, {"--block", "lib/melquarvent.so", "--input", "in.txt"}, dir);
  EXPECT_EQ(sameName.status, 0) << sameName.err;
  // The variance of 1 and 2 is 0.25 + 0.25 = 0.5, divided by 2 - 1.
  EXPECT_EQ(sameName.out, "0.5\n");

  const ProgramRun renamed = plenvask::test::runProgram(
      PLENVASK_SIM_PATH, {"--block", "other.so", "--input", "in.txt"}, dir);
  // Status 1, like the other refusals of a block, and no step is printed before it.
  EXPECT_EQ(renamed.status, 1);
  EXPECT_EQ(renamed.out, "");
  EXPECT_EQ(renamed.err,
            "plenvask-sim: error: S-function name mismatch. Name in source is \"#define "
            "S_FUNCTION_NAME melquarvent\", whereas name of the S-function KOB file is \"other\". "
            "The source needs to be updated\n");
}

TEST(ProgramFiles, ExampleGivesTheRunningStandardDeviationWithItsReset) {
  const ScratchDir dir;
  const std::string examples = EXAMPLES_DIR;
  // The program runs in the scratch directory, so EXAMPLES_DIR has to be an absolute path for the
  // two input files to be found.
  const ProgramRun run = plenvask::test::runProgram(
      PLENVASK_SIM_PATH,
      {"--fcn", "1", "--running", "1", "--reset-port", "1", "--input", examples + "/noisy-sine.txt",
       "--reset", examples + "/noisy-sine-reset.txt"},
      dir);
  EXPECT_EQ(run.status, 0) << run.err;
  // The example must run without any warning, the accuracy check included, since this text has to
  // be empty.
  EXPECT_EQ(run.err, "");
  std::ifstream expected(examples + "/noisy-sine-running-std.expected");
  std::ostringstream text;
  // Copies the whole file without parsing it, so blanks and the last newline are part of the
  // comparison. If the file could not be opened, text stays empty and the comparison fails for a
  // run that printed its steps.
  text << expected.rdbuf();
  EXPECT_EQ(run.out, text.str());
}

TEST(ProgramFiles, HelpAndVersionGoToStandardOutput) {
  const ScratchDir dir;
  const ProgramRun help = plenvask::test::runProgram(PLENVASK_SIM_PATH, {"-h"}, dir);
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match at the very start only, so a result of 0 means that the text
  // begins with the usage line. The rest of the help can change without touching this test.
  EXPECT_EQ(help.out.rfind("Usage: plenvask-sim [OPTION]...", 0), 0u) << help.out;
  // The expected path has links and dot segments resolved, because the version text names the
  // plug-in by that form. canonical throws if the file does not exist, which fails the test here.
  const std::string plugin = std::filesystem::canonical(MELQUARVENT_MODULE_PATH).string();
  const ProgramRun version = plenvask::test::runProgram(PLENVASK_SIM_PATH, {"-V"}, dir);
  EXPECT_EQ(version.status, 0);
  // Starting from a std::string makes each following + a string concatenation.
  EXPECT_EQ(version.out, std::string("plenvask-sim ") + plenvask::sim::PROJECT_VERSION +
                             "\nplug-in: " + plugin + "\n");
  // A plug-in that cannot be found must not spoil the version text: the first line stays the same
  // and the plug-in line is left out. The long option is used here, so both spellings are covered.
  const ProgramRun noPlugin =
      plenvask::test::runProgram(PLENVASK_SIM_PATH, {"--version", "--block", "none.so"}, dir);
  EXPECT_EQ(noPlugin.out, std::string("plenvask-sim ") + plenvask::sim::PROJECT_VERSION + "\n");
}

}  // namespace
