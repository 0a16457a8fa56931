// plenvask-sim's signal formats end to end: .npy in and out bit for bit,
// CSV output, --last, and text tables with headers, columns, delimiters and
// decimal commas.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "npy_files.h"
#include "program_run.h"
#include "sim/base/npy_format.h"

namespace {

using plenvask::test::bytesOf;
using plenvask::test::npyFile;
using plenvask::test::ProgramRun;
using plenvask::test::ScratchDir;

// Tests name their files plainly, as in.npy or out.npy, and put them in dir themselves, so the
// program has to run with dir as its working directory. PLENVASK_SIM_PATH is a macro the build
// must define as a string. The test under a memory limit calls runProgram itself, because it
// starts the program through a shell.
ProgramRun run(const ScratchDir& dir, const std::vector<std::string>& args,
               const std::string& stdinText = "") {
  return plenvask::test::runProgram(PLENVASK_SIM_PATH, args, dir, stdinText);
}

// The header and the data of a .npy file the program wrote.
struct NpyOutput {
  // Its headerBytes is the offset at which the data begins, and descr and shape are what the tests
  // check.
  plenvask::sim::NpyHeader header;
  // Kept as raw bytes, not decoded numbers, so that a comparison catches a wrong last bit, a wrong
  // byte order or trailing bytes.
  std::string data;
};

// Splits the file at the offset that readNpyHeader reports. The name serves both to find the file
// in dir and to identify it to the parser. If headerBytes went past the end of the file, substr
// would throw and the test would fail.
NpyOutput readNpy(const ScratchDir& dir, const std::string& name) {
  std::istringstream in(dir.read(name));
  NpyOutput output{plenvask::sim::readNpyHeader(in, name), {}};
  // str() returns the whole file however far the parser has read, so headerBytes has to count from
  // the file's first byte. Reading on from the stream's position instead would depend on where
  // readNpyHeader stops.
  output.data = in.str().substr(output.header.headerBytes);
  return output;
}

// Reads the program's text output back as numbers, row after row in one flat list. One character,
// a comma or a line end, is taken to separate two values: "2,4.5\n" gives 2, steps over the comma,
// gives 4.5, steps over the line end and stops. Empty text gives an empty list. Text that is not a
// number adds a 0 and moves on by one character, so the loop still ends.
std::vector<double> textValues(const std::string& text) {
  std::vector<double> values;
  // strtod hands back its end through a char**, so the cursor has to be a char* as well; the
  // string itself is not written to.
  for (char* at = const_cast<char*>(text.c_str()); *at != '\0';) {
    char* end = nullptr;
    values.push_back(std::strtod(at, &end));
    // Steps over the separator but not over the terminating null, or the loop's test would read
    // beyond the string.
    at = end + (*end != '\0' ? 1 : 0);
  }
  return values;
}

// Pins the sample variance, divided by n - 1, after each of the four steps: 1 gives 0; 1, 2 gives
// 0.5; 1, 2, 3 gives 2/2 = 1; 1, 2, 3, 4 gives 5/3. The output name's .npy ending is enough to
// select the format here, as no --output-format is given.
TEST(NpyOutput, HoldsTheRunningVarianceBitForBit) {
  const ScratchDir dir;
  dir.write("in.npy", npyFile(1, "<f8", false, "(4,)", bytesOf<double>({1, 2, 3, 4})));
  const ProgramRun result =
      run(dir, {"--input", "in.npy", "--running", "1", "--output", "out.npy"});
  // An ASSERT, because after a failed run there may be no output file worth parsing; the program's
  // own message is shown in its place.
  ASSERT_EQ(result.status, 0) << result.err;
  const NpyOutput output = readNpy(dir, "out.npy");
  EXPECT_EQ(output.header.descr, "<f8");
  EXPECT_EQ(output.header.shape, (std::vector<uint64_t>{4}));
  // The hexadecimal literal is the double nearest 5/3. A decimal literal would do the same with
  // enough digits, but this one shows the expected bits directly.
  EXPECT_EQ(output.data, bytesOf<double>({0, 0.5, 1, 0x1.aaaaaaaaaaaabp+0}));
}

// Values with every mantissa bit in use, through .npy in and out and through
// text out: the same bits both ways.
TEST(NpyOutput, AgreesBitForBitWithTheTextOutput) {
  const ScratchDir dir;
  // Three rows of two columns, with both signs and several exponents, so that lost low bits in
  // reading or printing would show.
  const std::vector<double> input = {0x1.23456789abcdfp+3,  -0x1.fedcba9876543p-2,
                                     0x1.0000000000001p+0,  0x1.5555555555555p+7,
                                     -0x1.9999999999999p+1, 0x1.ccccccccccccdp-5};
  // The input is big-endian, by the '>f8' and the true passed to bytesOf, while the output is
  // compared with bytes in bytesOf's default order. The test thus covers swapping on the way in as
  // well as the precision.
  dir.write("in.npy", npyFile(3, ">f8", false, "(3, 2)", bytesOf(input, true)));
  // Both runs share these options and the .npy run adds just its output file, so a difference
  // between the results can come from nothing but the output path.
  const std::vector<std::string> args = {"--input", "in.npy", "--running", "1", "--fcn", "1"};
  std::vector<std::string> npyArgs = args;
  npyArgs.insert(npyArgs.end(), {"--output", "out.npy"});
  ASSERT_EQ(run(dir, npyArgs).status, 0);
  const ProgramRun text = run(dir, args);
  ASSERT_EQ(text.status, 0) << text.err;
  const NpyOutput output = readNpy(dir, "out.npy");
  EXPECT_EQ(output.header.shape, (std::vector<uint64_t>{3, 2}));
  // Holds only if the printed decimals carry enough digits for strtod to give back the very same
  // double, up to 17 significant ones. Text rounded to fewer digits would fail here even with
  // correct arithmetic.
  EXPECT_EQ(output.data, bytesOf(textValues(text.out)));
}

// The running variance of 1, 2, 3, 4 behind its header, as the program writes it.
const std::string RUNNING_VARIANCE_DATA = bytesOf<double>({0, 0.5, 1, 0x1.aaaaaaaaaaaabp+0});

// The step count stands in the header, ahead of the data, and a FIFO cannot seek back to fill it
// in afterwards. The shape (4,) read at the far end shows that the count was known before the
// header went out.
TEST(NpyOutput, ToAFifoIsHeldAndWrittenWithItsStepCount) {
  const ScratchDir dir;
  dir.write("in.npy", npyFile(1, "<f8", false, "(4,)", bytesOf<double>({1, 2, 3, 4})));
  // The FIFO must exist under the output's name before the program starts; otherwise the program
  // would create a regular file there and the test would exercise the seekable path.
  const std::string fifo = (dir.path() / "out.npy").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Open for reading and writing, so that neither this nor the program's
  // open waits; the array fits in the FIFO's buffer.
  const int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The program has ended, with its status, before reading begins. Its bytes survive that because
  // the descriptor held here keeps the FIFO open; an output larger than the buffer would leave the
  // writer with nobody to empty it.
  const ProgramRun result =
      run(dir, {"--input", "in.npy", "--running", "1", "--output", "out.npy"});
  std::string bytes;
  char buffer[4096];
  // The descriptor is open for writing too, so an empty FIFO never reports end of file to it.
  // O_NONBLOCK makes read fail with -1 instead of waiting, and that is what ends the loop. Without
  // the flag the test would hang after the last byte.
  for (ssize_t count; (count = read(reader, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(count));
  // Closed ahead of the next assertion, which returns from the test on failure and would leave the
  // descriptor open.
  close(reader);
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream in(bytes);
  const plenvask::sim::NpyHeader header = plenvask::sim::readNpyHeader(in, "out.npy");
  EXPECT_EQ(header.shape, (std::vector<uint64_t>{4}));
  EXPECT_EQ(bytes.substr(header.headerBytes), RUNNING_VARIANCE_DATA);
}

// Standard output that is a regular file can seek: the array streamed there
// has its header where the array begins, after what came before it.
TEST(NpyOutput, ToStandardOutputFollowsTheCodegenRecord) {
  const ScratchDir dir;
  dir.write("in.npy", npyFile(1, "<f8", false, "(4,)", bytesOf<double>({1, 2, 3, 4})));
  // With no --output the array goes to standard output, where there is no file name to tell the
  // format, hence --output-format npy. --codegen - sends the record to the same stream, ahead of
  // the array.
  const ProgramRun result =
      run(dir, {"--input", "in.npy", "--running", "1", "--codegen", "-", "--output-format", "npy"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string record =
      "SFcnParamSettings {\n  Fcn 0\n  isRunning \"Yes\"\n  isRstPort \"No\"\n}\n";
  // Must hold before going on, as the offsets below count from the record's end. On shorter output
  // this substr just returns what there is and the comparison fails, whereas the later one would
  // throw.
  ASSERT_EQ(result.out.substr(0, record.size()), record);
  // Cut at the record's end so that the parser finds the array's header at the start of its
  // stream.
  std::istringstream in(result.out.substr(record.size()));
  const plenvask::sim::NpyHeader header = plenvask::sim::readNpyHeader(in, "out");
  EXPECT_EQ(header.shape, (std::vector<uint64_t>{4}));
  // headerBytes counts from the beginning of the array, not of the stream, so the record's length
  // is added to reach the data.
  EXPECT_EQ(result.out.substr(record.size() + header.headerBytes), RUNNING_VARIANCE_DATA);
}

// The variances by hand: column 1 gives 0, 2, 1, 14/3 and column 2 gives 0, 4.5, 7/3, 26/3.
// Written row by row within each step, that is 0, 0, 2, 4.5 and then 1, 7/3, 14/3, 26/3. The
// expected 0x1.2aaabp+1f lies slightly above the float nearest 7/3, which is 0x1.2aaaaap+1f, so
// the test pins the rounding along the way as well as the formula. Reordering the arithmetic can
// change it.
TEST(NpyOutput, MatrixOutputsAreStepsByRowsByColumnsInSinglePrecision) {
  const ScratchDir dir;
  // Two steps of 2 x 2 frames, C order: a[s, k, j].
  dir.write("in.npy",
            npyFile(1, "<f4", false, "(2, 2, 2)", bytesOf<float>({1, 2, 3, 5, 2, 4, 6, 9})));
  // --frames makes the rows of a step successive samples, so two steps of two rows are four
  // samples for each column, and the statistic carries over from one step to the next.
  const ProgramRun result = run(dir, {"--input", "in.npy", "--running", "1", "--frames", "--single",
                                      "--output", "-", "--output-format", "npy"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream in(result.out);
  const plenvask::sim::NpyHeader header = plenvask::sim::readNpyHeader(in, "out");
  EXPECT_EQ(header.descr, "<f4");
  // Steps, rows, columns, the same order as the input's shape; as all three are 2, the shape alone
  // could not show a swap and the data comparison has to.
  EXPECT_EQ(header.shape, (std::vector<uint64_t>{2, 2, 2}));
  // Column 1 sees 1, 3, 2, 6; column 2 sees 2, 5, 4, 9: row by row, the
  // running variance after each sample.
  EXPECT_EQ(result.out.substr(header.headerBytes),
            bytesOf<float>({0, 0, 2, 4.5f, 1, 0x1.2aaabp+1f, 0x1.2aaaaap+2f, 0x1.155556p+3f}));
}

// One run on an .npy input and what it must print. The cases are aggregates, so their values
// follow the members' order, and one that succeeds leaves out the status.
struct NpyInputCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
  // must be unique within its suite.
  const char* label;
  // The complete file with its header. Header and data need not agree: claimBeyondTheFile puts 16
  // bytes behind a shape that needs 2 GiB.
  std::string file;  // in.npy
  // Follow --input in.npy, which the test body supplies.
  std::vector<std::string> args;
  // Both streams in full, compared exactly; an empty err therefore also demands that no warning
  // appears.
  std::string out, err;
  // The refused cases here, whether for bad data or bad usage, set 2.
  int status = 0;
};

// Needs no state of its own: each test makes its own ScratchDir. Two suites feed it, one on arrays
// and one on the options that go with them.
class NpyInputs : public testing::TestWithParam<NpyInputCase> {};

TEST_P(NpyInputs, PrintTheExpectedTextAndStatus) {
  const NpyInputCase& c = GetParam();
  const ScratchDir dir;
  dir.write("in.npy", c.file);
  std::vector<std::string> args = {"--input", "in.npy"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ProgramRun result = run(dir, args);
  // EXPECT and not ASSERT for all three, so that a failure shows the output, the message and the
  // status together.
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
}

// [[1, 2], [3, 5], [5, 11], [7, 1]]: as text, the same steps give the same
// lines.
const std::string FOUR_BY_TWO = bytesOf<double>({1, 2, 3, 5, 5, 11, 7, 1});

// The closing note of a non-running run on steps of `values` values.
std::string rowNote(const std::string& values) {
  // Error output is compared whole, so a non-running case that succeeds on text input must add
  // this note after its other warnings. A run that fails part way does not print it.
  return "plenvask-sim: warning: non-running mode gave the variance of each step's " + values +
         " values, one row of the input each; for each column's variance over all rows, give "
         "--running 1 --last\n";
}

// Column 1 is 1, 3, 5, 7 with running variances 0, 2, 4, 20/3; column 2 is 2, 5, 11, 1 with 0,
// 4.5, 21, 20.25. Under --complex each real column stays one complex channel, not half of a pair,
// so there are still two outputs. In frames, a line of text lists a step column by column: step 1
// prints 0, 2 for column 1 and then 0, 4.5 for column 2, unlike the row order of .npy output. The
// truncated claim is 2 x 134217728 x 8 = 2147483648 bytes.
INSTANTIATE_TEST_SUITE_P(
    Arrays, NpyInputs,
    testing::Values(
        NpyInputCase{"realIntoAComplexInput",
                     npyFile(1, "<f8", false, "(4, 2)", FOUR_BY_TWO),
                     {"--complex", "--running", "1"},
                     "0,0\n2,4.5\n4,21\n6.666666666666667,20.25\n",
                     ""},
        NpyInputCase{"realIntoAComplexSingleInput",
                     npyFile(1, "<f8", false, "(4, 2)", FOUR_BY_TWO),
                     {"--complex", "--single", "--running", "1"},
                     "0,0\n2,4.5\n4,21\n6.6666665,20.25\n",
                     ""},
        NpyInputCase{"realFramesIntoAComplexInput",
                     npyFile(1, "<f8", false, "(2, 2, 2)", FOUR_BY_TWO),
                     {"--complex", "--frames", "--running", "1"},
                     "0,2,0,4.5\n4,6.666666666666667,21,20.25\n",
                     ""},
        NpyInputCase{"claimBeyondTheFile",
                     npyFile(1, "<f8", false, "(2, 134217728)", bytesOf<double>({1, 2})),
                     {},
                     "",
                     "plenvask-sim: in.npy: the data is truncated: shape (2, 134217728) of '<f8' "
                     "needs 2147483648 bytes, the file holds 16\n",
                     2}),
    [](const testing::TestParamInfo<NpyInputCase>& tested) { return tested.param.label; });

// Wraps a message as the program prints a usage error, with the prefix before it and the pointer
// to --help on a line of its own. The cases that use it expect no output and status 2.
std::string usageError(const std::string& text) {
  return "plenvask-sim: usage error: " + text +
         "\nTry 'plenvask-sim --help' for more information.\n";
}

// An array's columns by their numbers, checked as a table's; the options
// of a text table's reading are refused by name.
INSTANTIATE_TEST_SUITE_P(
    Options, NpyInputs,
    testing::Values(
        NpyInputCase{"columnsByNumberInTheirOrder",
                     npyFile(1, "<f8", false, "(4, 2)", FOUR_BY_TWO),
                     {"--columns", "2,1", "--running", "1"},
                     "0,0\n4.5,2\n21,4\n20.25,6.666666666666667\n",
                     ""},
        NpyInputCase{"columnOfAnArrayInFortranOrder",
                     npyFile(1, "<f8", true, "(4, 2)", bytesOf<double>({1, 3, 5, 7, 2, 5, 11, 1})),
                     {"--columns", "2", "--running", "1"},
                     "0\n4.5\n21\n20.25\n",
                     ""},
        NpyInputCase{"columnNotThere",
                     npyFile(1, "<f8", false, "(4, 2)", FOUR_BY_TWO),
                     {"--columns", "3"},
                     "",
                     usageError("--columns: column 3 is not there: the file has 2 columns"),
                     2},
        NpyInputCase{"columnByName",
                     npyFile(1, "<f8", false, "(4, 2)", FOUR_BY_TWO),
                     {"--columns", "b"},
                     "",
                     usageError("--columns: an array's columns have no names; give their "
                                "numbers, found 'b'"),
                     2},
        NpyInputCase{"columnsOfAnArrayOfFrames",
                     npyFile(1, "<f8", false, "(2, 2, 2)", FOUR_BY_TWO),
                     {"--columns", "1"},
                     "",
                     usageError("--columns needs a 2-D array (steps, columns); 'in.npy' has "
                                "shape (2, 2, 2)"),
                     2},
        NpyInputCase{"dimsAgainstTheColumnsTaken",
                     npyFile(1, "<f8", false, "(4, 2)", FOUR_BY_TWO),
                     {"--columns", "1", "--dims", "2"},
                     "",
                     usageError("--dims 2 disagrees with 'in.npy', whose steps are 1"),
                     2},
        NpyInputCase{"header",
                     npyFile(1, "<f8", false, "(4, 2)", FOUR_BY_TWO),
                     {"--header"},
                     "",
                     usageError("--header does not apply to a .npy input"),
                     2},
        NpyInputCase{"delimiter",
                     npyFile(1, "<f8", false, "(4, 2)", FOUR_BY_TWO),
                     {"--delimiter", ";"},
                     "",
                     usageError("--delimiter does not apply to a .npy input"),
                     2},
        NpyInputCase{"decimalComma",
                     npyFile(1, "<f8", false, "(4, 2)", FOUR_BY_TWO),
                     {"--decimal-comma"},
                     "",
                     usageError("--decimal-comma does not apply to a .npy input"),
                     2},
        NpyInputCase{"timeColumn",
                     npyFile(1, "<f8", false, "(4, 2)", FOUR_BY_TWO),
                     {"--time-column"},
                     "",
                     usageError("--time-column does not apply to a .npy input"),
                     2}),
    [](const testing::TestParamInfo<NpyInputCase>& tested) { return tested.param.label; });

// The same claim is tested above for its message; here the address space is limited, so a program
// that reserved room for even one claimed step before checking the file's size would fail with
// something other than the expected error.
TEST(NpyInput, AClaimBeyondTheFileIsRefusedWithinAFractionOfTheMemoryItClaims) {
#if defined(__SANITIZE_ADDRESS__)
  // GTEST_SKIP returns from the test, so nothing below it runs in such a build.
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#endif
  // Valgrind sets this variable for the programs it runs, so it tells at run time what no macro
  // could at compile time.
  if (std::getenv("VALGRIND_LAUNCHER") != nullptr)
    GTEST_SKIP() << "valgrind needs the address space itself";
  // 1 GiB a step, 16 bytes in the file; the program may have 512 MiB.
  const ScratchDir dir;
  // One step is 134217728 doubles of 8 bytes, or 1073741824 bytes, twice the limit set below.
  dir.write("in.npy", npyFile(1, "<f8", false, "(2, 134217728)", bytesOf<double>({1, 2})));
  // ulimit -v counts in KiB: 524288 x 1024 bytes is 512 MiB. The first argument after the command
  // string becomes $0, so the path reaches the shell without being pasted into the command, and
  // the quotes keep blanks in it. exec replaces the shell, which leaves the limit in force and
  // makes the status the program's own. If the limit cannot be set, && keeps the program from
  // running without it.
  const ProgramRun result = plenvask::test::runProgram(
      "/bin/sh", {"-c", "ulimit -v 524288 && exec \"$0\" --input in.npy", PLENVASK_SIM_PATH}, dir);
  EXPECT_EQ(result.err,
            "plenvask-sim: in.npy: the data is truncated: shape (2, 134217728) of '<f8' needs "
            "2147483648 bytes, the file holds 16\n");
  // Status 2 marks an orderly refusal; a crash or a kill by the system would not end this way.
  EXPECT_EQ(result.status, 2);
}

// One run on a text input, laid out like NpyInputCase except that the arguments are complete and
// come before the input.
struct FormatCase {
  const char* label;
  // The whole command line, including --input in.txt, which the test body does not add.
  std::vector<std::string> args;
  // Raw bytes, not necessarily valid UTF-8: cases put control bytes, a stray \xff and a byte order
  // mark in it.
  std::string input;  // in.txt
  // Steps printed before a bad line stay in out even when the run fails, so a case can expect both
  // some output and an error. With --last nothing is printed before the end, and such a case
  // expects an empty out.
  std::string out, err;
  int status = 0;
};

// Shared by the suites on outputs, first lines, text tables and spreadsheet tables, which differ
// in their cases alone.
class Formats : public testing::TestWithParam<FormatCase> {};

TEST_P(Formats, PrintTheExpectedTextAndStatus) {
  const FormatCase& c = GetParam();
  const ScratchDir dir;
  dir.write("in.txt", c.input);
  const ProgramRun result = run(dir, c.args);
  // As with the .npy cases, a failure of one check does not hide the other two.
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
}

// Names each test after its case instead of its index, so a label must keep to letters, digits and
// underscores and not recur within one suite.
std::string caseLabel(const testing::TestParamInfo<FormatCase>& tested) {
  return tested.param.label;
}

const std::string NO_ACCURACY = "--no-accuracy-check";

// Lines of 1 up to line count - 1, then a line that is not a number.
std::string onesThenJunk(int count) {
  // The junk stands on line count, which is the line number the error must give: 3 makes
  // "1\n1\nx\n" and an error at in.txt:3. A count of 1 or less gives the junk line alone. The case
  // with 5000 lines checks that --last still prints nothing when the failure comes late.
  std::string text;
  for (int i = 1; i < count; ++i) text += "1\n";
  return text + "x\n";
}

// Time is the offset plus (step - 1) sample times: 0.5, 2.5, 4.5 for steps 1 to 3. Matrix elements
// are named column by column, y(2,1) before y(1,2). In names, a control byte or a byte that is not
// valid UTF-8 prints as \x and two digits and a backslash is doubled, so the two cannot be
// confused, while valid UTF-8 passes unchanged. The literal is broken after \x01 because a C++ hex
// escape would take the following d as another digit.
INSTANTIATE_TEST_SUITE_P(
    Outputs, Formats,
    testing::Values(
        FormatCase{"csvWithTimeColumn",
                   {"--input", "in.txt", "--running", "1", "--output-format", "csv",
                    "--sample-time", "2", "--offset", "0.5"},
                   "1 2\n3 4\n5 6\n",
                   "step,time,y1,y2\n1,0.5,0,0\n2,2.5,2,2\n3,4.5,4,4\n",
                   ""},
        FormatCase{
            "csvNamesMatrixElementsInQuotes",
            {"--input", "in.txt", "--running", "1", "--dims", "2,2", "--output-format", "csv"},
            "1 2 3 4\n",
            "step,time,\"y(1,1)\",\"y(2,1)\",\"y(1,2)\",\"y(2,2)\"\n1,0,0,0,0,0\n",
            ""},
        FormatCase{"stepsStopBeforeABadLineReadAhead",
                   {"--input", "in.txt", "--running", "1", "--steps", "2"},
                   "1\n2\nbad\n",
                   "0\n0.5\n",
                   ""},
        FormatCase{"lastGivesTheWholeFileStatistic",
                   {"--input", "in.txt", "--running", "1", "--last"},
                   "1\n2\n3\n4\n",
                   "1.6666666666666667\n",
                   ""},
        FormatCase{"lastInCsvKeepsTheStepNumber",
                   {"--input", "in.txt", "--running", "1", "--last", "--output-format", "csv"},
                   "1\n2\n3\n4\n",
                   "step,time,y1\n4,3,1.6666666666666667\n",
                   ""},
        FormatCase{"lastPrintsNothingWhenTheRunFails",
                   {"--input", "in.txt", "--running", "1", "--last"},
                   onesThenJunk(5000),
                   "",
                   "plenvask-sim: in.txt:5000: value 1: expected a real number, found 'x'\n",
                   2},
        FormatCase{"csvEscapesControlBytesAndQuotesNames",
                   {"--input", "in.txt", "--header", "--running", "1", "--output-format", "csv"},
                   "\"a\"\"b\",c\x01"
                   "d,e\xff"
                   "g,\"h,i\",\xc2\xb5\\\n1,2,3,4,5\n",
                   "step,time,\"a\"\"b\",c\\x01d,e\\xffg,\"h,i\",\xc2\xb5\\\\\n1,0,0,0,0,0,0\n",
                   ""},
        FormatCase{
            "quotedEmptyTimeStampIsRefused",
            {"--input", "in.txt", "--header", "--time-column", "--output-format", "csv",
             "--running", "1"},
            "when,v\n\"2024-03-01\",1\n\"\",2\n",
            "step,when,v\n1,2024-03-01,0\n",
            "plenvask-sim: in.txt:3: column 1 is empty (--time-column takes each line's time "
            "stamp from it)\n",
            2},
        FormatCase{
            "unquotedEmptyTimeStampIsRefused",
            {"--input", "in.txt", "--header", "--time-column", "--output-format", "csv",
             "--running", "1"},
            "when,v\n2024-03-01,1\n,2\n",
            "step,when,v\n1,2024-03-01,0\n",
            "plenvask-sim: in.txt:3: column 1 is empty (--time-column takes each line's time "
            "stamp from it)\n",
            2},
        FormatCase{"doubledQuotesOfATimeStampAreOne",
                   {"--input", "in.txt", "--header", "--time-column", "--output-format", "csv",
                    "--running", "1"},
                   "when,v\n\"a\"\"b\",1\n",
                   "step,when,v\n1,\"a\"\"b\",0\n",
                   ""},
        FormatCase{"lastInCsvPrintsNoHeaderWhenTheRunFails",
                   {"--input", "in.txt", "--running", "1", "--last", "--output-format", "csv"},
                   onesThenJunk(3),
                   "",
                   "plenvask-sim: in.txt:3: value 1: expected a real number, found 'x'\n",
                   2}),
    caseLabel);

// A first line is the column names only when every field of it may be a
// name; a number, a word for a non-finite value, an empty field or a damaged
// number makes it data, and a header taken without --header is told.
INSTANTIATE_TEST_SUITE_P(
    FirstLines, Formats,
    testing::Values(
        FormatCase{"namesTakenAreTold",
                   {"--input", "in.txt", "--running", "1"},
                   "# volts and amps\nv a\n1 2\n3 4\n",
                   "0,0\n2,2\n",
                   "plenvask-sim: warning: in.txt:2: took the first line as the column names (give "
                   "--header to say so)\n"},
        FormatCase{"aLoneNameLineHasNoData",
                   {"--input", "in.txt", "--running", "1"},
                   "abc\n",
                   "",
                   "plenvask-sim: in.txt:1: no data line after the header\n",
                   2},
        FormatCase{"nanInAnotherSpellingIsData",
                   {"--input", "in.txt", "--running", "1"},
                   "NaN\n1\n2\n3\n",
                   "0\nnan\nnan\nnan\n",
                   "plenvask-sim: warning: step 1: the data input's first NaN, in column 1: a "
                   "running statistic stays NaN after it until a reset\n"},
        FormatCase{
            "missingValueWordIsData",
            {"--input", "in.txt", "--single"},
            "NA 1\n",
            "",
            "plenvask-sim: in.txt:1: value 1: expected a real number, found 'NA' (write nan, "
            "inf or -inf)\n",
            2},
        FormatCase{"nonFiniteSpellingOnALaterLine",
                   {"--input", "in.txt", "--running", "1"},
                   "1\n-Infinity\n",
                   "0\nnan\n",
                   ""},
        FormatCase{"quotedEmptyFieldIsData",
                   {"--input", "in.txt", "--running", "1"},
                   "\"\"\n1\n2\n",
                   "",
                   "plenvask-sim: in.txt:1: column 1 is empty (give --missing nan to read it as "
                   "NaN)\n",
                   2},
        FormatCase{"damagedNumberIsData",
                   {"--input", "in.txt", "--running", "1"},
                   "1.2.3\n1\n2\n",
                   "",
                   "plenvask-sim: in.txt:1: value 1: expected a real number, found '1.2.3' (if the "
                   "line names the columns, give --header)\n",
                   2},
        FormatCase{"letterForADigitIsData",
                   {"--input", "in.txt", "--running", "1"},
                   "l.5\n1\n",
                   "",
                   "plenvask-sim: in.txt:1: value 1: expected a real number, found 'l.5' (if the "
                   "line names the columns, give --header)\n",
                   2},
        FormatCase{"parenthesisedComplexIsData",
                   {"--input", "in.txt", "--complex", "--running", "1"},
                   "(1+2j)\n(3+4j)\n",
                   "0\n4\n",
                   ""},
        FormatCase{"damagedNumberAmongNumbersIsData",
                   {"--input", "in.txt"},
                   "1 +-3\n",
                   "",
                   "plenvask-sim: in.txt:1: value 2: expected a real number, found '+-3'\n",
                   2},
        FormatCase{"nameBesideANonFiniteWordIsMixed",
                   {"--input", "in.txt"},
                   "time NaN\n",
                   "",
                   "plenvask-sim: in.txt:1: the first line holds both names and numbers; give "
                   "--header if it names the columns, or start it with '#' to skip it\n",
                   2}),
    caseLabel);

INSTANTIATE_TEST_SUITE_P(
    TextTables, Formats,
    testing::Values(
        FormatCase{"headerDetectedAndByteOrderMarkSkipped",
                   {"--input", "in.txt"},
                   "\xEF\xBB\xBF"
                   "a,b,c\n1,2,3\n2,4,6\n",
                   "1\n4\n",
                   "plenvask-sim: warning: in.txt:1: took the first line as the column names (give "
                   "--header to say so)\n" +
                       rowNote("3")},
        FormatCase{"headerWithoutDataIsAnErrorEvenWithDims",
                   {"--input", "in.txt", "--dims", "2", "--running", "1", "--header"},
                   "a b\n# nothing yet\n",
                   "",
                   "plenvask-sim: in.txt:1: no data line after the header\n",
                   2},
        FormatCase{"headerForcedEvenWhenItLooksLikeNumbers",
                   {"--input", "in.txt", "--header"},
                   "1 2\n3 4\n",
                   "0.5\n",
                   rowNote("2")},
        FormatCase{"columnsByNameInTheirOrderSkippingTime",
                   {"--input", "in.txt", "--header", "--columns", "b,a", "--running", "1",
                    "--output-format", "csv"},
                   "time,a,b\n0,1,10\n1,3,20\n",
                   "step,time,b,a\n1,0,0,0\n2,1,50,2\n",
                   ""},
        FormatCase{"columnsByNumber",
                   {"--input", "in.txt", "--columns", "2,3"},
                   "0 1 3\n1 5 9\n",
                   "2\n8\n",
                   rowNote("2")},
        FormatCase{"semicolonsWithDecimalCommas",
                   {"--input", "in.txt", "--header", "--delimiter", ";", "--decimal-comma",
                    "--columns", "u,v"},
                   "t;u;v\n0;1,5;2,5\n",
                   "0.5\n",
                   rowNote("2")},
        FormatCase{"quotedFieldsWithTabs",
                   {"--input", "in.txt", "--header", "--delimiter", "tab"},
                   "\"x\"\t\"y\"\n\"1\"\t3\n",
                   "2\n",
                   rowNote("2")},
        FormatCase{"mixedFirstLineIsAnError",
                   {"--input", "in.txt"},
                   "time 1\n",
                   "",
                   "plenvask-sim: in.txt:1: the first line holds both names and numbers; give "
                   "--header if it names the columns, or start it with '#' to skip it\n",
                   2},
        FormatCase{"emptyFieldNamesItsColumn",
                   {"--input", "in.txt", "--delimiter", ";"},
                   "1;2\n;3\n",
                   "0.5\n",
                   "plenvask-sim: in.txt:2: column 1 is empty (give --missing nan to read it as "
                   "NaN)\n",
                   2},
        FormatCase{"doubledCountSuggestsDecimalCommas",
                   {"--input", "in.txt", "--dims", "2"},
                   "1,5 2,5\n",
                   "",
                   "plenvask-sim: in.txt:1: expected 2 values, found 3 (if ',' is a decimal comma "
                   "here, give --decimal-comma with --delimiter ';', tab or space)\n",
                   2},
        FormatCase{"commaInsideASemicolonFieldSuggestsDecimalCommas",
                   {"--input", "in.txt", "--header", "--delimiter", ";"},
                   "a;b\n1,5;2\n",
                   "",
                   "plenvask-sim: in.txt:2: value 1: expected a real number, found '1,5' (for a "
                   "decimal comma give --decimal-comma)\n",
                   2},
        FormatCase{"unknownColumnName",
                   {"--input", "in.txt", "--columns", "volts"},
                   "time,amps\n0,1\n",
                   "",
                   "plenvask-sim: usage error: --columns: no column is named 'volts'; the file's "
                   "columns are 'time' and 'amps'\n"
                   "Try 'plenvask-sim --help' for more information.\n",
                   2},
        FormatCase{"nameOfTwoColumnsIsAmbiguous",
                   {"--input", "in.txt", "--header", "--columns", "b,a"},
                   "a,b,a\n1,2,3\n",
                   "",
                   "plenvask-sim: usage error: --columns: 'a' names columns 1 and 3; give the one "
                   "meant by its number\nTry 'plenvask-sim --help' for more information.\n",
                   2},
        FormatCase{"duplicateNamesNotListedAreNoMatter",
                   {"--input", "in.txt", "--header", "--columns", "b,c"},
                   "a,b,a,c\n1,2,3,4\n1,4,3,8\n",
                   "2\n8\n",
                   rowNote("2")},
        FormatCase{"decimalCommaNeedsADelimiter",
                   {"--input", "in.txt", "--decimal-comma"},
                   "1\n",
                   "",
                   "plenvask-sim: usage error: --decimal-comma needs --delimiter ';', '|', tab, "
                   "space, or ',' for quoted values such as \"1,5\"\nTry 'plenvask-sim --help' "
                   "for more information.\n",
                   2}),
    caseLabel);

// Tables as spreadsheets and pandas write them: blanks inside names and
// values between commas, empty cells, the words of non-finite values, and
// thousands separators.
INSTANTIATE_TEST_SUITE_P(
    SpreadsheetTables, Formats,
    testing::Values(
        FormatCase{"aBlankIsPartOfANameBetweenCommas",
                   {"--input", "in.txt", "--running", "1", "--output-format", "csv"},
                   "Open,Adj. Close\n1,2\n3,5\n",
                   "step,time,Open,Adj. Close\n1,0,0,0\n2,1,2,4.5\n",
                   "plenvask-sim: warning: in.txt:1: took the first line as the column names (give "
                   "--header to say so)\n"},
        FormatCase{"aNameTakesAnyCharacterButTheDelimiter",
                   {"--input", "in.txt", "--header", "--columns", "y z,#w", "--running", "1",
                    "--output-format", "csv"},
                   "\"x;1\",y z,#w\n1,2,3\n2,4,9\n",
                   "step,time,y z,#w\n1,0,0,0\n2,1,2,18\n",
                   ""},
        FormatCase{"emptyCellOfAColumnNotTakenIsNoMatter",
                   {"--input", "in.txt", "--header", "--columns", "a", "--running", "1", "--last"},
                   "a,b\n1,\n2,3\n",
                   "0.5\n",
                   ""},
        FormatCase{"emptyCellOfAColumnTakenIsRefused",
                   {"--input", "in.txt", "--header", "--running", "1"},
                   "a,b\n1,2\n3,\n",
                   "0,0\n",
                   "plenvask-sim: in.txt:3: column 2 ('b') is empty (give --missing nan to read it "
                   "as NaN)\n",
                   2},
        FormatCase{
            "emptyCellAsNaNIsToldAtItsStep",
            {"--input", "in.txt", "--header", "--running", "1", "--missing", "nan"},
            "a,b\n1,2\n3,\n5,6\n",
            "0,0\n2,nan\n4,nan\n",
            "plenvask-sim: warning: step 2: the data input's first NaN, in column 2 ('b'): a "
            "running statistic stays NaN after it until a reset\n"},
        FormatCase{
            "emptyCellBetweenBlankDelimiters",
            {"--input", "in.txt", "--delimiter", "space"},
            "1  2\n",
            "",
            "plenvask-sim: in.txt:1: column 2 is empty (the delimiter is one character; give "
            "--missing nan to read it as NaN)\n",
            2},
        FormatCase{"nonFiniteWordsInAnyCase",
                   {"--input", "in.txt", "--running", "1", "--last", "--no-accuracy-check"},
                   "0,0,0,0,0\n-Infinity,+INF,inf,NaN,nAn\n",
                   "nan,nan,nan,nan,nan\n",
                   "plenvask-sim: warning: step 2: the data input's first NaN, in column 4: a "
                   "running statistic stays NaN after it until a reset\n"},
        FormatCase{"thousandsInQuotes",
                   {"--input", "in.txt", "--thousands", ",", "--columns", "1", "--running", "1"},
                   "\"1,234\",2\n\"5,678\",4\n",
                   "0\n9874568\n",
                   ""},
        FormatCase{"thousandsBesideADecimalComma",
                   {"--input", "in.txt", "--header", "--delimiter", ";", "--decimal-comma",
                    "--thousands", ".", "--columns", "a", "--running", "1"},
                   "a;b\n1.234,5;0\n2.234,5;0\n",
                   "0\n5e+05\n",
                   ""},
        FormatCase{"thousandsOutOfTheirGroups",
                   {"--input", "in.txt", "--thousands", ",", "--running", "1"},
                   "\"12,34\"\n",
                   "",
                   "plenvask-sim: in.txt:1: value 1: expected a real number, found '12,34' (with "
                   "--thousands ',' a separator stands only between groups of three digits)\n",
                   2},
        FormatCase{"aThousandsPointNeedsADecimalComma",
                   {"--input", "in.txt", "--thousands", "."},
                   "1\n",
                   "",
                   "plenvask-sim: usage error: --thousands '.' needs --decimal-comma: '.' is the "
                   "decimal mark without it\nTry 'plenvask-sim --help' for more information.\n",
                   2},
        FormatCase{"missingAsNaNNeedsAFloatingInput",
                   {"--input", "in.txt", "--missing", "nan", "--data-type", "int8"},
                   "1\n",
                   "",
                   "plenvask-sim: usage error: --missing nan needs a double or single data "
                   "input\nTry 'plenvask-sim --help' for more information.\n",
                   2}),
    caseLabel);

}  // namespace
