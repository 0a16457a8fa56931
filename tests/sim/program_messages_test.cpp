// plenvask-sim's messages that name the way out, one row each: the note on
// a run that reduces rows where a table's user may mean columns, the hints of
// a refused file or option, what the accuracy check blames, and the options
// that scripts lean on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "npy_files.h"
#include "program_run.h"

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::ScratchDir;
using Files = std::vector<std::pair<std::string, std::string>>;

// Checks the advice the program gives its users by running it on small files and comparing all it
// prints with the expected text. Each MessageCase row is one test: the single TEST_P body writes
// the row's files into a new scratch directory, runs the program there, and compares standard
// output, standard error, the exit status and, if the row names one, a file that the run wrote.
// The message pieces and sample tables that the rows share are defined between that body and the
// suites. Rows are filled by position, so the order of the fields matters to all of them.
struct MessageCase {
  // Becomes part of the test's name through the lambda at the end of each suite. It must be unique
  // within its suite and hold only letters, digits and underscores, or GoogleTest rejects it.
  const char* label;
  // The options without the program's name. File names in them are relative to the scratch
  // directory, which is the run's working directory.
  std::vector<std::string> args;
  Files files;
  // Whole texts, not fragments, so an extra warning or a missing newline fails the row. An empty
  // string demands that nothing was printed there.
  std::string out, err;
  // May be left out for a run that succeeds. A row that names a written file has to spell it out
  // even when it is 0, as aCsvNameSelectsCsv does, because the later fields are filled by
  // position.
  int status = 0;
  // A file the run writes, and what it holds.
  std::string written{}, writtenText{};
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the same
// namespace as MessageCase. Without it a failing row would be shown as a dump of the struct's
// bytes.
void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.label;
}

// Adds nothing to its base. It is the name that ties the TEST_P body to the suites below, each of
// which runs the body once per row.
class Messages : public testing::TestWithParam<MessageCase> {};

TEST_P(Messages, NameTheWayOut) {
  const MessageCase& c = GetParam();
  // A new directory for each row, so a file left by one run, such as r.csv, cannot be picked up by
  // another.
  const ScratchDir dir;
  // Has to come before the run, since the program opens these names relative to dir.
  for (const auto& [name, content] : c.files) dir.write(name, content);
  // The text for standard input is left at its default, so the rows of this file run with an empty
  // standard input.
  const ProgramRun run = plenvask::test::runProgram(PLENVASK_SIM_PATH, c.args, dir);
  // EXPECT rather than ASSERT: a failing row then reports its output, its error text and its
  // status together, and the error text often explains the other two.
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
  // An empty name means that the row has no written file to compare.
  if (!c.written.empty()) {
    EXPECT_EQ(dir.read(c.written), c.writtenText);
  }
}

// These pieces are std::string rather than literals so that the rows can join them with +. A
// message is put together as prefix, text, then HINT or SEE where one applies.
const std::string WARNING = "plenvask-sim: warning: ";
const std::string USAGE = "plenvask-sim: usage error: ";
// Closes the usage errors only. Errors about a value in an input file, which begin with a place
// such as in.txt:1, end with their own line and do not carry it.
const std::string HINT = "Try 'plenvask-sim --help' for more information.\n";
// Starts with a blank and ends with a newline because it is appended directly to the text of an
// accuracy warning.
const std::string SEE =
    " (see \"Accuracy\" in man plenvask-sim, or \"Large offsets\" in the README; "
    "--no-accuracy-check turns this check off)\n";

// values is the number of values in one step, as text: the line "1 2 4" needs rowNote("3"). The
// statistic occurs twice in the note and has to match the row's --fcn, so runs with --fcn std pass
// "standard deviation" and the variance runs use the default.
std::string rowNote(const std::string& values, const std::string& statistic = "variance") {
  return WARNING + "non-running mode gave the " + statistic + " of each step's " + values +
         " values, one row of the input each; for each column's " + statistic +
         " over all rows, give --running 1 --last\n";
}

// By column, the voltages have the mean 2.8333 and squared deviations that add up to 4.6667, so
// their variance is 4.6667 / 2 = 2.3333; the currents give 0.02 / 2 = 0.01. By row, the first line
// has the standard deviation 1.4 / sqrt(2) = 0.98995. The expected outputs therefore show which
// way the table was reduced.
const std::string TABLE = "voltage,current\n1.5,0.1\n2.5,0.3\n4.5,0.2\n";
// The voltages are those of TABLE, so their running variance also ends at 2.3333. Each stamp holds
// a blank, which shows whether a line is split at its commas alone.
const std::string STAMPED =
    "when,voltage\n2024-03-01 10:00:00,1.5\n2024-03-01 10:00:01,2.5\n2024-03-01 10:00:02,4.5\n";

// Four values repeated: single precision's sums drift from step 5876 on,
// with no offset to blame.
std::string repeatedValues() {
  std::string text;
  // 1500 rounds of four values make 6000 samples, which is enough to pass step 5876. With fewer
  // than 1469 rounds the run would end before the step that the warning names.
  for (int i = 0; i < 1500; ++i) text += "0.1\n0.7\n0.4\n0.9\n";
  return text;
}

// The first three rows reduce each line to one number and get the note: "1 2 4" gives 4.6667 / 2 =
// 2.3333 and "3 4 8" gives 14 / 2 = 7. The .npy row holds the same six numbers as a 2 by 3 array
// and must print the same text. The fourth row takes the note's own advice, --running 1 --last,
// and has to give one variance per column, so that the advice is proved and not just printed.
// Running mode gets no note, with several columns or with one.
INSTANTIATE_TEST_SUITE_P(
    RowsAndColumns, Messages,
    testing::Values(MessageCase{"severalColumnsReducedByRowGetANote",
                                {"--input", "in.txt"},
                                {{"in.txt", "1 2 4\n3 4 8\n"}},
                                "2.333333333333334\n7\n",
                                rowNote("3")},
                    MessageCase{"namedColumnsReducedByRowGetANote",
                                {"--input", "data.csv", "--header", "--columns", "voltage,current",
                                 "--fcn", "std"},
                                {{"data.csv", TABLE}},
                                "0.9899494936611662\n1.5556349186104046\n3.040559159102154\n",
                                rowNote("2", "standard deviation")},
                    MessageCase{"rowsOfA2dArrayReducedGetANote",
                                {"--input", "x.npy"},
                                {{"x.npy", plenvask::test::npyFile(1, "<f8", false, "(2, 3)",
                                                                   plenvask::test::bytesOf<double>(
                                                                       {1, 2, 4, 3, 4, 8}))}},
                                "2.333333333333334\n7\n",
                                rowNote("3")},
                    MessageCase{"theNotesWayToEachColumnGivesIt",
                                {"--input", "data.csv", "--header", "--running", "1", "--last"},
                                {{"data.csv", TABLE}},
                                "2.333333333333334,0.009999999999999988\n",
                                ""},
                    MessageCase{"oneColumnGetsNoNote",
                                {"--input", "data.csv", "--header", "--columns", "voltage",
                                 "--running", "1", "--fcn", "std"},
                                {{"data.csv", TABLE}},
                                "0\n0.7071067811865476\n1.5275252316519468\n",
                                ""}),
    [](const testing::TestParamInfo<MessageCase>& tested) { return tested.param.label; });

// Refused rows print nothing on standard output and end with status 2. A suggested delimiter comes
// with the split it would give: "t in s", a tab and "u in V" fall apart at the blanks into six
// names, but into two at the tab. Quoted '19,5' can only be a decimal comma, while '1,234' has
// three digits after the comma and may be thousands, so both options are offered. The rows that
// succeed use the suggested options: 19,5 and 20,5 give 0.5, and 1+2j and 3+4j give 8 / 2 = 4.
INSTANTIATE_TEST_SUITE_P(
    Files, Messages,
    testing::Values(
        MessageCase{"columnNumberOnASemicolonLineSuggestsTheDelimiter",
                    {"--input", "in.csv", "--columns", "2"},
                    {{"in.csv", "1;2\n3;4\n"}},
                    "",
                    USAGE +
                        "--columns: column 2 is not there: the file has 1 column (the line holds "
                        "';': give --delimiter ';', which splits it into '1', '2')\n" +
                        HINT,
                    2},
        MessageCase{"columnNameOnASemicolonHeaderListsTheColumns",
                    {"--input", "in.csv", "--header", "--columns", "Temperatur"},
                    {{"in.csv", "Temperatur;Druck\n1;2\n"}},
                    "",
                    USAGE +
                        "--columns: no column is named 'Temperatur'; the file's column is "
                        "'Temperatur;Druck' (the line holds ';': give --delimiter ';', which "
                        "splits it into 'Temperatur', 'Druck')\n" +
                        HINT,
                    2},
        MessageCase{"columnNameOnABarHeaderSuggestsTheBar",
                    {"--input", "in.csv", "--header", "--columns", "b"},
                    {{"in.csv", "a|b\n1|2\n"}},
                    "",
                    USAGE +
                        "--columns: no column is named 'b'; the file's column is 'a|b' (the line "
                        "holds '|': give --delimiter '|', which splits it into 'a', 'b')\n" +
                        HINT,
                    2},
        MessageCase{"namesWithBlanksBetweenTabsSuggestTab",
                    {"--input", "in.tsv", "--header", "--columns", "u in V"},
                    {{"in.tsv", "t in s\tu in V\n0\t1\n"}},
                    "",
                    USAGE +
                        "--columns: no column is named 'u in V'; the file's columns are 't', "
                        "'in', 's', 'u', 'in' and 'V' (the line holds tabs: give --delimiter "
                        "tab, which splits it into 't in s', 'u in V')\n" +
                        HINT,
                    2},
        MessageCase{"aComplexValueSuggestsComplex",
                    {"--input", "in.txt"},
                    {{"in.txt", "1+2i 3-4i\n"}},
                    "",
                    "plenvask-sim: in.txt:1: value 1: expected a real number, found '1+2i' (for "
                    "complex input give --complex)\n",
                    2},
        MessageCase{"numpysTextOfComplexValuesIsRead",
                    {"--input", "in.txt", "--complex", "--running", "1"},
                    {{"in.txt",
                      " (1.000000000000000000e+00+2.000000000000000000e+00j)\n"
                      " (3.000000000000000000e+00+4.000000000000000000e+00j)\n"}},
                    "0\n4\n",
                    ""},
        MessageCase{"aComplexValueWithBlanksIsToldSo",
                    {"--input", "in.txt", "--complex"},
                    {{"in.txt", "1 + 2i\n"}},
                    "",
                    "plenvask-sim: in.txt:1: value 2: expected a complex number (A, Bi, A+Bi or "
                    "A-Bi), found '+' (a complex value is written without blanks, as 1+2i)\n",
                    2},
        MessageCase{"aTimeStampKeepsItsBlankBetweenCommasAndSuggestsTheTimeColumn",
                    {"--input", "in.csv", "--header"},
                    {{"in.csv", STAMPED}},
                    "",
                    "plenvask-sim: in.csv:2: value 1: expected a real number, found '2024-03-01 "
                    "10:00:00' (the first column holds time stamps: give --time-column, or take "
                    "the other columns with --columns 2)\n",
                    2},
        MessageCase{"aTimeStampAsAValueSuggestsTheTimeColumn",
                    {"--input", "in.csv", "--header", "--delimiter", ","},
                    {{"in.csv", STAMPED}},
                    "",
                    "plenvask-sim: in.csv:2: value 1: expected a real number, found '2024-03-01 "
                    "10:00:00' (the first column holds time stamps: give --time-column, or take "
                    "the other columns with --columns 2)\n",
                    2},
        MessageCase{
            "timeStampsStandForTheCsvTime",
            {"--input", "in.csv", "--time-column", "--running", "1", "--output-format", "csv"},
            {{"in.csv", STAMPED}},
            "step,when,voltage\n1,2024-03-01 10:00:00,0\n2,2024-03-01 10:00:01,0.5\n"
            "3,2024-03-01 10:00:02,2.333333333333334\n",
            WARNING + "in.csv:1: took the first line as the column names (give --header to "
                      "say so)\n"},
        MessageCase{"decimalCommasInQuotesAreReadWithTheOption",
                    {"--input", "in.csv", "--columns", "2", "--running", "1", "--delimiter", ",",
                     "--decimal-comma"},
                    {{"in.csv", "\"0\",\"19,5\"\n\"1\",\"20,5\"\n"}},
                    "0\n0.5\n",
                    ""},
        MessageCase{"aQuotedDecimalCommaIsNoGuess",
                    {"--input", "in.csv", "--columns", "2", "--running", "1"},
                    {{"in.csv", "\"0\",\"19,5\"\n"}},
                    "",
                    "plenvask-sim: in.csv:1: value 2: expected a real number, found '19,5' (for a "
                    "decimal comma give --decimal-comma)\n",
                    2},
        MessageCase{"threeDigitsAfterAQuotedCommaMayBeThousands",
                    {"--input", "in.csv", "--columns", "2", "--running", "1"},
                    {{"in.csv", "\"0\",\"1,234\"\n"}},
                    "",
                    "plenvask-sim: in.csv:1: value 2: expected a real number, found '1,234' (give "
                    "--decimal-comma if ',' is a decimal comma here, or --thousands ',' if it "
                    "separates thousands)\n",
                    2}),
    [](const testing::TestParamInfo<MessageCase>& tested) { return tested.param.label; });

// With --warnings-as-errors the result is still printed in full and only the status changes, to 3,
// which scripts can tell from the 2 of a usage error. The same line "1 3" in running mode is one
// step of two separate channels, so it gives 0,0 and no warning. In the last row the file name
// alone selects CSV: the time column counts from 0 while the step counts from 1, and standard
// output stays empty because the steps go to r.csv.
INSTANTIATE_TEST_SUITE_P(
    Options, Messages,
    testing::Values(
        MessageCase{"theStatisticByName",
                    {"--input", "in.txt", "--fcn", "std", "--running", "1"},
                    {{"in.txt", "1\n3\n"}},
                    "0\n1.4142135623730951\n",
                    ""},
        MessageCase{"anotherWordForTheStatisticNamesTheChoices",
                    {"--input", "in.txt", "--fcn", "sd"},
                    {{"in.txt", "1\n"}},
                    "",
                    USAGE +
                        "--fcn: expected 0 (variance) or 1 (standard deviation), or var or std, "
                        "found 'sd'\n" +
                        HINT,
                    2},
        MessageCase{"aNearMissOfAnOptionNamesIt",
                    {"--input", "in.txt", "--runing", "1"},
                    {{"in.txt", "1\n"}},
                    "",
                    USAGE + "unknown option '--runing' (did you mean --running?)\n" + HINT,
                    2},
        MessageCase{
            "doubleDashEndsTheOptions",
            {"--input", "in.txt", "--", "--running"},
            {{"in.txt", "1\n"}},
            "",
            USAGE + "unexpected argument '--running' (a file is given as --input FILE)\n" + HINT,
            2},
        MessageCase{"warningsAsErrorsEndsWithStatus3AfterTheRun",
                    {"--input", "in.txt", "--warnings-as-errors"},
                    {{"in.txt", "1 3\n"}},
                    "2\n",
                    rowNote("2"),
                    3},
        MessageCase{"warningsAsErrorsWithoutWarningsIsSuccess",
                    {"--input", "in.txt", "--warnings-as-errors", "--running", "1"},
                    {{"in.txt", "1 3\n"}},
                    "0,0\n",
                    ""},
        MessageCase{"aCsvNameSelectsCsv",
                    {"--input", "data.csv", "--header", "--running", "1", "--output", "r.csv"},
                    {{"data.csv", TABLE}},
                    "",
                    "",
                    0,
                    "r.csv",
                    "step,time,voltage,current\n1,0,0,0\n2,1,0.5,0.01999999999999999\n"
                    "3,2,2.333333333333334,0.009999999999999988\n"}),
    [](const testing::TestParamInfo<MessageCase>& tested) { return tested.param.label; });

// The inaccurate value is still printed and the status stays 0; only the warning tells of it. In
// the first row the squares are near 1e16, where neighbouring doubles are 2 apart, so a variance
// of 0.01 is lost and -2 comes out. Equal samples get their own wording, because the exact answer
// is known to be 0. In the single precision row the mean is just 0.525, so the sample count is
// blamed; the warning quotes step 5876, while --last prints the value of step 6000.
INSTANTIATE_TEST_SUITE_P(
    Accuracy, Messages,
    testing::Values(
        MessageCase{"aLargeMeanIsBlamedWithItsFix",
                    {"--input", "in.txt", "--frames", "--dims", "3,1"},
                    {{"in.txt", "100000000.1 100000000.2 100000000.3\n"}},
                    "-2\n",
                    WARNING +
                        "step 1: output y(1,1) is -2 where an accurate computation gives "
                        "0.010000000298023282: the block's one-pass sums cancelled because the "
                        "data's mean is large against its spread; subtract a value near the mean "
                        "before the block" +
                        SEE},
        MessageCase{"equalSamplesHaveTheExactAnswer0",
                    {"--input", "in.txt", "--running", "1"},
                    {{"in.txt", "0.1\n0.1\n0.1\n"}},
                    "0\n0\n-1.734723475976807e-18\n",
                    WARNING +
                        "step 3: output y1 is -1.734723475976807e-18 where the exact answer is 0: "
                        "every sample is the same, and the block's one-pass sums did not cancel "
                        "to 0; subtract a value near the mean before the block" +
                        SEE},
        MessageCase{"singlePrecisionBlamesTheSampleCount",
                    {"--input", "in.txt", "--single", "--running", "1", "--last"},
                    {{"in.txt", repeatedValues()}},
                    "0.091912925\n",
                    WARNING +
                        "step 5876: output y1 is 0.09191307 where an accurate computation gives "
                        "0.09189063: single precision's sums lost their digits over 5876 "
                        "samples; run in double precision (--double), or subtract a value near "
                        "the mean before the block" +
                        SEE}),
    [](const testing::TestParamInfo<MessageCase>& tested) { return tested.param.label; });

}  // namespace
