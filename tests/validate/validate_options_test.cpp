// plenvask-validate's command line: its help, its version, its usage errors
// (status 2, the reason and the hint), and the shared rows that reach the
// block: the parameters, and the signal read through the input formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "npy_files.h"
#include "program_run.h"

namespace {

using plenvask::test::bytesOf;
using plenvask::test::npyFile;
using plenvask::test::ProgramRun;
using plenvask::test::runProgram;
using plenvask::test::ScratchDir;

// Compared as part of the whole standard error, so a change to the program's wording or its final
// newline has to be made here too.
const std::string HINT = "Try 'plenvask-validate --help' for more information.\n";

// "BLOCK" stands for melquarvent.
ProgramRun validateIn(const ScratchDir& dir, std::vector<std::string> args) {
  // Only an argument that equals BLOCK as a whole is replaced, in this function's own copy of the
  // list. Other names, such as other.so or absent.so, reach the program as written.
  for (std::string& arg : args)
    if (arg == "BLOCK") arg = MELQUARVENT_MODULE_PATH;
  // The caller passes the directory in, so files it wrote there beforehand can be named by their
  // bare names in the options.
  return runProgram(PLENVASK_VALIDATE_PATH, args, dir);
}

// The message is kept without the program's name and without the hint; the test puts both around
// it according to usageError. A row that leaves usageError out counts as a usage error.
struct UsageCase {
  const char* label;
  std::vector<std::string> args;
  std::string message;
  bool usageError = true;  // false: a file that cannot be read, without the hint
};

void PrintTo(const UsageCase& usage, std::ostream* out) {
  *out << usage.label;
}

class UsageErrors : public testing::TestWithParam<UsageCase> {};

// Each row gets both files, though only a few rows name them, so that one test body serves all of
// them.
TEST_P(UsageErrors, EndWithStatusTwoAndTheReason) {
  const UsageCase& usage = GetParam();
  const ScratchDir dir;
  dir.write("sets.txt", "0 0 0\n# a comment\n1 x 0\n");
  // Two steps of three little-endian doubles. The first dimension of the shape is the steps, which
  // is why the row with --dims 4 is told that the steps are 3.
  dir.write("steps.npy", npyFile(1, "<f8", false, "(2, 3)", bytesOf<double>({1, 2, 3, 4, 5, 6})));
  const ProgramRun run = validateIn(dir, usage.args);
  EXPECT_EQ(run.status, 2) << run.out << run.err;
  // An error leaves standard output empty, so a caller that reads the report from there never
  // takes a message for one.
  EXPECT_EQ(run.out, "");
  // The whole text is compared, not a part, so a second message or a missing hint fails as well.
  // An unknown option, for example, gives "plenvask-validate: usage error: unknown option
  // '--bogus'" and then the hint.
  EXPECT_EQ(run.err, usage.usageError
                         ? "plenvask-validate: usage error: " + usage.message + "\n" + HINT
                         : "plenvask-validate: " + usage.message + "\n");
}

// The rows with false name files that cannot be read: the command line is well formed there, so
// the hint to read the help is left out, yet the status is still 2. The zero rows try the value
// just below the smallest one allowed, 1. In missingValue the option has to be the last argument,
// since anything after it could be taken as its value. noBlock carries an option because a run
// with no arguments at all answers differently, as the next test shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    testing::Values(
        UsageCase{
            "noBlock", {"--json"}, "the block to check is required: plenvask-validate BLOCK.so"},
        UsageCase{"twoBlocks",
                  {"BLOCK", "other.so"},
                  "unexpected argument 'other.so' (one block is checked at a time)"},
        UsageCase{"unknownOption", {"BLOCK", "--bogus"}, "unknown option '--bogus'"},
        UsageCase{"missingValue", {"BLOCK", "--check"}, "--check needs a value"},
        UsageCase{"unknownCheck",
                  {"BLOCK", "--check", "speed"},
                  "--check: no check is named 'speed' (see --list)"},
        UsageCase{"badParam",
                  {"BLOCK", "--param", "one"},
                  "--param: expected a number (a decimal, nan, inf or -inf), found 'one'"},
        UsageCase{"paramAndNamed",
                  {"BLOCK", "--param", "1", "--fcn", "1"},
                  "--param does not take --fcn"},
        UsageCase{"paramAndSet",
                  {"BLOCK", "--param", "1", "--params-set", "sets.txt"},
                  "--param and --params-set cannot be used together"},
        UsageCase{"namedAndSet",
                  {"BLOCK", "--running", "1", "--params-set", "sets.txt"},
                  "--running and --params-set cannot be used together"},
        UsageCase{"badSetLine",
                  {"BLOCK", "--params-set", "sets.txt"},
                  "sets.txt:3: expected a number (a decimal, nan, inf or -inf), found 'x'"},
        UsageCase{"missingSetFile",
                  {"BLOCK", "--params-set", "none.txt"},
                  "cannot read 'none.txt': No such file or directory",
                  false},
        UsageCase{"missingBlock", {"absent.so"}, "cannot read 'absent.so': no such file", false},
        UsageCase{"missingCompareBlock",
                  {"BLOCK", "--compare-block", "absent.so"},
                  "--compare-block: cannot read 'absent.so': no such file",
                  false},
        UsageCase{"missingInput",
                  {"BLOCK", "--input", "none.txt"},
                  "cannot read 'none.txt': No such file or directory",
                  false},
        UsageCase{"badDims",
                  {"BLOCK", "--dims", "3x2"},
                  "--dims: expected N or R,C with sizes of at least 1, found '3x2'"},
        UsageCase{"dimsThatDisagreeWithTheInput",
                  {"BLOCK", "--input", "steps.npy", "--dims", "4"},
                  "--dims 4 disagrees with 'steps.npy', whose steps are 3"},
        UsageCase{"singleAndDouble",
                  {"BLOCK", "--single", "--double"},
                  "--single and --double exclude each other"},
        UsageCase{"zeroSteps",
                  {"BLOCK", "--steps", "0"},
                  "--steps: expected a whole number from 1 to 1048576, found '0'"},
        UsageCase{"zeroTimeout",
                  {"BLOCK", "--timeout", "0"},
                  "--timeout: expected a whole number from 1 to 86400, found '0'"}),
    [](const testing::TestParamInfo<UsageCase>& p) { return std::string(p.param.label); });

// An empty command line gets the short usage in place of a reason, without the "usage error"
// prefix, but with the same status and hint as the errors above.
TEST(ValidateOptions, WithoutArgumentsShowTheUsageAndTheHint) {
  const ScratchDir dir;
  const ProgramRun run = validateIn(dir, {});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "Usage: plenvask-validate [OPTION]... BLOCK.so\n"
            "  or:  plenvask-validate --list\n" +
                HINT);
}

// The block is given along with the flag, so this also shows that asking for help wins over
// checking: the status is 0 and standard error stays empty.
TEST(ValidateOptions, HelpShowsEveryOptionAndTheChecksWithinEightyColumns) {
  const ScratchDir dir;
  for (const char* flag : {"--help", "-h"}) {
    const ProgramRun run = validateIn(dir, {"BLOCK", flag});
    EXPECT_EQ(run.status, 0) << flag;
    EXPECT_EQ(run.err, "") << flag;
    std::vector<size_t> at;
    // The parts stand in the order the help must show them, section by section. Headings carry
    // their newlines, and --list its newline and indentation, so that each matches its own line
    // and not a mention in running text.
    for (const char* part : {"Usage: plenvask-validate",
                             "\nBlock:\n",
                             "--fcn V",
                             "--param V",
                             "--params-set FILE",
                             "\nSignal:\n",
                             "--input FILE",
                             "--dims N|R,C",
                             "--data-type T",
                             "--steps N",
                             "--header",
                             "--input-format F",
                             "--seed N",
                             "\nChecking:\n",
                             "--check NAME",
                             "--json",
                             "--orders N",
                             "--compare-block PATH",
                             "--timeout SECONDS",
                             "\nInformation:\n",
                             "\n      --list",
                             "-h, --help",
                             "-V, --version",
                             "\nValues:\n",
                             "\nChecks (--list describes each): loading, initialisation, ",
                             "\nExit status:\n"}) {
      // Keeps where the part first occurs. A part that is missing is recorded as npos, the largest
      // size_t, and is reported by name on the next line.
      at.push_back(run.out.find(part));
      EXPECT_NE(at.back(), std::string::npos) << part;
    }
    // Rising positions prove the order. A new option in the help needs its entry at the matching
    // place in the list above.
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << run.out;
    // Options that the validator's help must not offer. "--reset FILE" is spelled with its value
    // because --reset-port is a valid option here, and "--block" does not match inside
    // "--compare-block", which has a single dash before "block".
    for (const char* absent :
         {"--block", "--reset FILE", "--reset-type", "--sample-time", "--offset", "--no-accuracy"})
      EXPECT_EQ(run.out.find(absent), std::string::npos) << absent;
    std::istringstream lines(run.out);
    // Strictly less than 80, so the longest line allowed has 79 characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
  }
}

// The flag is enough by itself: unlike a check, it needs no block.
TEST(ValidateOptions, VersionIsTheProjectsOnStandardOutput) {
  const ScratchDir dir;
  for (const char* flag : {"--version", "-V"}) {
    const ProgramRun run = validateIn(dir, {flag});
    EXPECT_EQ(run.status, 0) << flag;
    // The std::string comes first so that the plus signs join strings, and the comparison is
    // exact, so nothing but this one line may be printed.
    EXPECT_EQ(run.out, std::string("plenvask-validate ") + PROJECT_VERSION_TEXT + "\n") << flag;
    EXPECT_EQ(run.err, "") << flag;
  }
}

// Parameters given in each way the command line has, and where they show:
// the set's header, and the initialisation check that the block refuses a
// Fcn of 2 in.
struct ParamCase {
  // Each row adds its options to the same short run, so rows differ only in how the parameters are
  // given.
  const char* label;
  std::vector<std::string> args;
  int status;
  const char* report;  // part of the report
};

void PrintTo(const ParamCase& param, std::ostream* out) {
  *out << param.label;
}

class Parameters : public testing::TestWithParam<ParamCase> {};

// Asks for the initialisation check alone, so that each set's section is a header with a single
// check line under it.
TEST_P(Parameters, ReachTheBlockInOrder) {
  const ParamCase& param = GetParam();
  const ScratchDir dir;
  // One set with spaces alone and one with commas as well, so both ways to separate the values are
  // read from the same file.
  dir.write("sets.txt", "1 0 0\n2, 0, 0\n");
  std::vector<std::string> args = {"BLOCK", "--check", "initialisation"};
  args.insert(args.end(), param.args.begin(), param.args.end());
  const ProgramRun run = validateIn(dir, args);
  EXPECT_EQ(run.status, param.status) << run.out << run.err;
  // The expected text runs across line ends, so the check's line has to follow directly after the
  // header of its own set.
  EXPECT_NE(run.out.find(param.report), std::string::npos) << run.out;
}

// The order of the values is Fcn, reset port, running. A parameter that is not named is 0, so
// --reset-port 1 with --running 1 shows as 0, 1, 1, and --fcn 2 as 2, 0, 0. In the last row the
// first set passes and the second is refused: both are reported in the file's order, and the one
// failure is enough for status 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Parameters,
    testing::Values(
        ParamCase{"list",
                  {"--param", "1", "--param", "0", "--param", "1"},
                  0,
                  "parameters: 1, 0, 1\n  PASS initialisation"},
        ParamCase{"named",
                  {"--reset-port", "1", "--running", "1"},
                  0,
                  "parameters: 0, 1, 1\n  PASS initialisation"},
        ParamCase{"refusedByName",
                  {"--fcn", "2"},
                  1,
                  "parameters: 2, 0, 0\n  FAIL initialisation: the initialisation call: the block "
                  "refused: Fcn parameter must be 0 (variance) or 1 (standard deviation) "
                  "only."},
        ParamCase{"sets",
                  {"--params-set", "sets.txt"},
                  1,
                  "parameters: 1, 0, 0\n  PASS initialisation: 38 sizes and version 5200229; "
                  "sizing by dimension methods; the direct call answers too\nparameters: 2, 0, "
                  "0\n  FAIL initialisation"}),
    [](const testing::TestParamInfo<ParamCase>& p) { return std::string(p.param.label); });

// A signal file in each input format, its shape and type the file's unless
// the options say otherwise: the timing check's line names what the block
// was fed.
struct InputCase {
  // The file is written afresh for each row under the name the row gives, so the name's ending is
  // part of what is tested.
  const char* label;
  std::string name, content;
  std::vector<std::string> args;
  const char* fed;  // what the timing check says the input is
};

void PrintTo(const InputCase& input, std::ostream* out) {
  *out << input.label;
}

class SignalFiles : public testing::TestWithParam<InputCase> {};

// Feeds the file to the block and reads back from the report what shape and type it was taken to
// have.
TEST_P(SignalFiles, FeedTheBlockInTheirShapeAndType) {
  const InputCase& input = GetParam();
  const ScratchDir dir;
  dir.write(input.name, input.content);
  // The parameters are Fcn 0, reset port 1, running 0, the same for each row; the row's name is
  // passed to --input just as it was written to the directory.
  std::vector<std::string> args = {"BLOCK",   "--param", "0",       "--param", "1",
                                   "--param", "0",       "--input", input.name};
  args.insert(args.end(), input.args.begin(), input.args.end());
  // Appends the option and the name as a pair each time round. These two checks are the 2 passed
  // that the last expectation counts.
  for (const char* check : {"timing", "determinism"}) args.insert(args.end(), {"--check", check});
  const ProgramRun run = validateIn(dir, args);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The words on both sides fix where the description begins and ends, so "a 2 real double input"
  // cannot be satisfied by a longer text such as a matrix of that type.
  EXPECT_NE(run.out.find(std::string(" per output step for ") + input.fed + " (mean of "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("2 passed, 0 failed, 0 skipped"), std::string::npos) << run.out;
}

// In the text rows the first line gives the width, 3, unless --dims folds its six numbers into 2 x
// 3. The CSV row needs ";" between fields because the comma is its decimal sign, and it picks two
// of three columns by their header names. In the npy rows the first dimension is the steps: (2, 2,
// 3) holds 12 floats as two steps of 2 x 3, and (2, 2) complex takes 8 doubles for its 4 values.
// The ending .bin does not name a format, so the last row has to.
INSTANTIATE_TEST_SUITE_P(
    Formats, SignalFiles,
    testing::Values(
        InputCase{
            "textWidthFromTheFirstLine", "in.txt", "1 2 3\n4,5,6\n", {}, "a 3 real double input"},
        InputCase{"textShapedByDims",
                  "in.txt",
                  "1 2 3 4 5 6\n",
                  {"--dims", "2,3", "--single"},
                  "a 2 x 3 real single input"},
        InputCase{"csvWithHeaderColumnsAndDecimalComma",
                  "in.csv",
                  "time;a;b\n0;1,5;2\n1;-3;4,25\n",
                  {"--header", "--delimiter", ";", "--decimal-comma", "--columns", "b,a"},
                  "a 2 real double input"},
        InputCase{"npySingleMatrices",
                  "in.npy",
                  npyFile(1, "<f4", false, "(2, 2, 3)",
                          bytesOf<float>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})),
                  {},
                  "a 2 x 3 real single input"},
        InputCase{"npyComplexVectors",
                  "in.npy",
                  npyFile(1, "<c16", false, "(2, 2)", bytesOf<double>({1, 2, 3, 4, 5, 6, 7, 8})),
                  {},
                  "a 2 complex double input"},
        InputCase{"npyByItsFormatName",
                  "steps.bin",
                  npyFile(1, "<f8", false, "(1, 4)", bytesOf<double>({1, 2, 3, 4})),
                  {"--input-format", "npy"},
                  "a 4 real double input"}),
    [](const testing::TestParamInfo<InputCase>& p) { return std::string(p.param.label); });

}  // namespace
