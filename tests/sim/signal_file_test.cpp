// Plain signal files as the text format reads them: steps line by line,
// and malformed lines named by file and line; and plain reset files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/input/input_formats.h"
#include "sim/input/table_reader.h"

namespace {

using namespace plenvask::sim;

// Feeds short texts from string streams to the signal reader and the reset reader and compares the
// parsed numbers, or the exact message of the InputError they throw. Signal texts mostly go
// through one helper that reads to the end, and the malformed ones must throw somewhere on that
// way. Reset texts are read one step at a time, with the step numbers asked for in rising order.
// The streams belong to the tests and have to outlive the readers, which go on reading from them.
std::vector<std::vector<double>> readAll(const std::string& text, ElementFormat format,
                                         size_t width = 0) {
  std::istringstream in(text);
  TableReader reader(in, "in.txt", format, width, TextLayout{});
  std::vector<std::vector<double>> steps;
  // Asks for the width first and drops the answer; the first step is still delivered by the loop
  // below. An InputError from either call passes through to the caller.
  reader.width();
  // The same vector is refilled by each next(), so push_back stores a copy of the step.
  for (std::vector<double> step; reader.next(step);) steps.push_back(step);
  return steps;
}

// A reset file in the text format, in the reset type dtype.
ResetInput textReset(std::istringstream& in, int32_t dtype) {
  // The address of the stream is handed over and used after this function has returned, so the
  // caller must keep the stream alive as long as the result.
  return openResetInput({&in, "reset.txt", "reset.txt", dtype});
}

TEST(PlainText, SkipsBlankAndCommentLinesAndSplitsOnCommasAndSpaces) {
  const std::string text = "# data\n\n1 2 3\n   \n  # more\n4,5,6\r\n-7 \t, 8 ,9\n";
  EXPECT_EQ(readAll(text, {}),
            (std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}, {-7, 8, 9}}));
}

// Asking for the width has to look at the first data line, and the reader must then hand that line
// out as the first step. The final false marks the end of the data, without an error.
TEST(PlainText, FirstDataLineGivesTheWidthWithoutConsumingTheStep) {
  std::istringstream in("# header\n1 2\n3 4\n");
  TableReader reader(in, "in.txt", {}, 0, TextLayout{});
  EXPECT_EQ(reader.width(), 2u);
  std::vector<double> step;
  EXPECT_TRUE(reader.next(step));
  EXPECT_EQ(step, (std::vector<double>{1, 2}));
  EXPECT_TRUE(reader.next(step));
  EXPECT_EQ(step, (std::vector<double>{3, 4}));
  EXPECT_FALSE(reader.next(step));
}

TEST(PlainText, ComplexValuesBecomeRealImaginaryPairs) {
  EXPECT_EQ(readAll("1+2i, -3j, 4\n", {.complex = true}),
            (std::vector<std::vector<double>>{{1, 2, 0, -3, 4, 0}}));
}

// The steps are vectors of double whatever the data type. The double nearest to 0.1 differs from
// 0.1f widened to double, so the comparison fails if the rounding is left out.
TEST(PlainText, SingleValuesAreRoundedToSingle) {
  EXPECT_EQ(readAll("0.1\n", {.dataType = DTYPE_SINGLE}),
            (std::vector<std::vector<double>>{{static_cast<double>(0.1f)}}));
}

struct MalformedCase {
  const char* label;
  std::string text;
  ElementFormat format;
  // With 0 the first data line sets the width; another number is demanded from the first line on.
  size_t width;
  std::string message;
};

class MalformedSignal : public testing::TestWithParam<MalformedCase> {};

// The catch takes InputError alone, so an exception of another type fails the test, as does a text
// that is read without complaint.
TEST_P(MalformedSignal, NamesFileLineAndWhatWasExpected) {
  const MalformedCase& c = GetParam();
  try {
    readAll(c.text, c.format, c.width);
    FAIL() << "no error for " << c.label;
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedSignal,
    testing::Values(
        MalformedCase{"wrongCountOnLine7",
                      "# c\n1 2\n3 4\n\n5 6\n7 8\n9 10 11\n",
                      {},
                      0,
                      "in.txt:7: expected 2 values, found 3"},
        MalformedCase{"fewerThanGivenWidth", "1\n", {}, 2, "in.txt:1: expected 2 values, found 1"},
        MalformedCase{"oneValueExpected", "1 2\n", {}, 1, "in.txt:1: expected 1 value, found 2"},
        MalformedCase{"badNumber",
                      "1 2\n3 x4\n",
                      {},
                      0,
                      "in.txt:2: value 2: expected a real number, found 'x4'"},
        MalformedCase{"complexWhereRealExpected",
                      "1+2i\n",
                      {},
                      0,
                      "in.txt:1: value 1: expected a real number, found '1+2i' (for complex "
                      "input give --complex)"},
        MalformedCase{"badComplex",
                      "1+i\n",
                      {.complex = true},
                      0,
                      "in.txt:1: value 1: expected a complex number (A, Bi, A+Bi or A-Bi), found "
                      "'1+i' (if the line names the columns, give --header)"},
        MalformedCase{"integerOutOfRange",
                      "300\n",
                      {.dataType = DTYPE_INT8},
                      0,
                      "in.txt:1: value 1: expected an int8 integer (-128 to 127), found '300'"},
        MalformedCase{
            "nanWithAPayload",
            "1\nnan(1)\n",
            {},
            0,
            "in.txt:2: value 1: expected a real number, found 'nan(1)' (write nan, inf or "
            "-inf)"},
        MalformedCase{"missingValueWordForAComplex",
                      "1\nNA\n",
                      {.complex = true},
                      0,
                      "in.txt:2: value 1: expected a complex number (A, Bi, A+Bi or A-Bi), found "
                      "'NA' (write nan, inf or -inf)"},
        MalformedCase{
            "nanForAnInteger",
            "NaN\n",
            {.dataType = DTYPE_INT16},
            0,
            "in.txt:1: value 1: expected an int16 integer (-32768 to 32767), found 'NaN' (if the "
            "line names the columns, give --header)"},
        MalformedCase{"emptyBetweenCommas",
                      "1,,2\n",
                      {},
                      0,
                      "in.txt:1: column 2 is empty (give --missing nan to read it as NaN)"},
        MalformedCase{"leadingComma",
                      ", 1\n",
                      {},
                      0,
                      "in.txt:1: column 1 is empty (give --missing nan to read it as NaN)"},
        MalformedCase{"trailingComma",
                      "1, 2,\n",
                      {},
                      0,
                      "in.txt:1: column 3 is empty (give --missing nan to read it as NaN)"},
        MalformedCase{"blanksBetweenValuesOfALineWithCommas",
                      "1 2,3\n",
                      {},
                      0,
                      "in.txt:1: value 1: expected a real number, found '1 2' (a line that holds "
                      "commas is split at its commas only)"},
        MalformedCase{"emptyCellOfAnInteger",
                      "1,\n",
                      {.dataType = DTYPE_INT8},
                      0,
                      "in.txt:1: column 2 is empty"}),
    [](const testing::TestParamInfo<MalformedCase>& tested) {
      return std::string(tested.param.label);
    });

TEST(TextReset, ReadsOneValuePerStepInItsType) {
  std::istringstream in("0\n# reset here\n1\n-3\n");
  const ResetInput reader = textReset(in, DTYPE_INT8);
  EXPECT_EQ(reader.resetType, DTYPE_INT8);
  EXPECT_EQ(reader.source->next(1), 0.0);
  EXPECT_EQ(reader.source->next(2), 1.0);
  EXPECT_EQ(reader.source->next(3), -3.0);
  try {
    reader.source->next(4);
    FAIL() << "no error at the end of the file";
  } catch (const InputError& error) {
    EXPECT_STREQ(error.what(),
                 "reset.txt:5: expected a reset value for step 4, found the end of the file");
  }
}

struct ResetRefusal {
  const char* label;
  std::string text;
  int32_t dtype;
  std::string message;
};

class TextResetValue : public testing::TestWithParam<ResetRefusal> {};

// The second line's value is refused; the first is read.
TEST_P(TextResetValue, IsRefusedNamingFileLineAndWhatWasExpected) {
  // Declared before the reader so that it is destroyed after it.
  std::istringstream in(GetParam().text);
  const ResetInput reader = textReset(in, GetParam().dtype);
  // Reading step 1 first shows that the file opened and its first value was accepted, which ties
  // the error to the second line.
  EXPECT_EQ(reader.source->next(1), 0.0);
  try {
    reader.source->next(2);
    FAIL() << "no error for " << GetParam().label;
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    TextReset, TextResetValue,
    testing::Values(
        ResetRefusal{"booleanTwo", "0\n2\n", DTYPE_BOOLEAN,
                     "reset.txt:2: expected a boolean (0 or 1), found '2'"},
        ResetRefusal{"nanWithAPayload", "0\nnan(7)\n", DTYPE_SINGLE,
                     "reset.txt:2: expected a real number, found 'nan(7)' (write nan, inf or "
                     "-inf)"},
        // A reset that single precision would round to 0 would be lost.
        ResetRefusal{"singleUnderflow", "0\n1e-46\n", DTYPE_SINGLE,
                     "reset.txt:2: expected a real number, found '1e-46' (single precision would "
                     "round it to 0)"},
        ResetRefusal{"twoValues", "0\n1 2\n", DTYPE_DOUBLE,
                     "reset.txt:2: expected 1 value, found 2"},
        // A reset file names no column: a word is a value to refuse.
        ResetRefusal{"aWordIsNoHeader", "0\nreset\n", DTYPE_DOUBLE,
                     "reset.txt:2: expected a real number, found 'reset'"}),
    [](const testing::TestParamInfo<ResetRefusal>& tested) {
      return std::string(tested.param.label);
    });

// The value 1e-45 is the counterpart of the refused 1e-46: it is nearer to the smallest positive
// single, 2 to the power -149 or about 1.4e-45, than to 0, so it rounds up to that and the reset
// survives.
TEST(TextReset, TakesTheSmallestSingleAndAWordOnItsFirstLineIsNoHeader) {
  std::istringstream tiny("1e-45\n");
  EXPECT_EQ(textReset(tiny, DTYPE_SINGLE).source->next(1), 0x1p-149);
  std::istringstream word("reset\n1\n");
  try {
    // Opening and reading are both inside the try, so the refusal may come from either one.
    textReset(word, DTYPE_DOUBLE).source->next(1);
    FAIL() << "a first line of a word was taken";
  } catch (const InputError& error) {
    EXPECT_STREQ(error.what(), "reset.txt:1: expected a real number, found 'reset'");
  }
}

}  // namespace
