// Signal files: steps line by line, and malformed lines named by file and line.
#include "sim/signal_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plenvask/host_constants.h"
#include "sim/sim_errors.h"

namespace {

using namespace plenvask::sim;

std::vector<std::vector<double>> readAll(const std::string& text, ElementFormat format,
                                         size_t width = 0) {
  std::istringstream in(text);
  SignalReader reader(in, "in.txt", format, width);
  std::vector<std::vector<double>> steps;
  while (std::optional<std::vector<double>> step = reader.next()) steps.push_back(*step);
  return steps;
}

TEST(SignalReader, SkipsBlankAndCommentLinesAndSplitsOnCommasAndSpaces) {
  const std::string text = "# data\n\n1, 2 3\n   \n  # more\n4,5,6\r\n-7 \t 8 ,9\n";
  EXPECT_EQ(readAll(text, {}),
            (std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}, {-7, 8, 9}}));
}

TEST(SignalReader, FirstDataLineGivesTheWidthWithoutConsumingTheStep) {
  std::istringstream in("# header\n1 2\n3 4\n");
  SignalReader reader(in, "in.txt", {}, 0);
  EXPECT_EQ(reader.width(), 2u);
  EXPECT_EQ(reader.next(), (std::vector<double>{1, 2}));
  EXPECT_EQ(reader.next(), (std::vector<double>{3, 4}));
  EXPECT_FALSE(reader.next().has_value());
}

TEST(SignalReader, ComplexValuesBecomeRealImaginaryPairs) {
  EXPECT_EQ(readAll("1+2i, -3j 4\n", {.complex = true}),
            (std::vector<std::vector<double>>{{1, 2, 0, -3, 4, 0}}));
}

TEST(SignalReader, SingleValuesAreRoundedToSingle) {
  EXPECT_EQ(readAll("0.1\n", {.dataType = DTYPE_SINGLE}),
            (std::vector<std::vector<double>>{{static_cast<double>(0.1f)}}));
}

struct MalformedCase {
  const char* label;
  std::string text;
  ElementFormat format;
  size_t width;
  std::string message;
};

class MalformedSignal : public testing::TestWithParam<MalformedCase> {};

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
                      "in.txt:1: value 1: expected a real number, found '1+2i'"},
        MalformedCase{"badComplex",
                      "1+i\n",
                      {.complex = true},
                      0,
                      "in.txt:1: value 1: expected a complex number (A, Bi, A+Bi or A-Bi), found "
                      "'1+i'"},
        MalformedCase{"integerOutOfRange",
                      "300\n",
                      {.dataType = DTYPE_INT8},
                      0,
                      "in.txt:1: value 1: expected an int8 integer (-128 to 127), found '300'"},
        MalformedCase{"nanInAnotherSpelling",
                      "1\n-NaN\n",
                      {},
                      0,
                      "in.txt:2: value 1: expected a real number, found '-NaN' (write nan, inf or "
                      "-inf)"},
        MalformedCase{"infinityAsAComplexPart",
                      "Infinity\n",
                      {.complex = true},
                      0,
                      "in.txt:1: value 1: expected a complex number (A, Bi, A+Bi or A-Bi), found "
                      "'Infinity' (write nan, inf or -inf)"},
        MalformedCase{
            "nanForAnInteger",
            "NaN\n",
            {.dataType = DTYPE_INT16},
            0,
            "in.txt:1: value 1: expected an int16 integer (-32768 to 32767), found 'NaN'"},
        MalformedCase{
            "emptyBetweenCommas", "1,,2\n", {}, 0, "in.txt:1: expected a value before ','"},
        MalformedCase{"leadingComma", ", 1\n", {}, 0, "in.txt:1: expected a value before ','"},
        MalformedCase{"trailingComma", "1, 2,\n", {}, 0, "in.txt:1: expected a value after ','"}),
    [](const testing::TestParamInfo<MalformedCase>& tested) {
      return std::string(tested.param.label);
    });

TEST(ResetReader, ReadsOneValuePerStepInItsType) {
  std::istringstream in("0\n# reset here\n1\n-3\n");
  ResetReader reader(in, "reset.txt", DTYPE_INT8);
  EXPECT_EQ(reader.next(1), 0.0);
  EXPECT_EQ(reader.next(2), 1.0);
  EXPECT_EQ(reader.next(3), -3.0);
  try {
    reader.next(4);
    FAIL() << "no error at the end of the file";
  } catch (const InputError& error) {
    EXPECT_STREQ(error.what(),
                 "reset.txt:5: expected a reset value for step 4, found the end of the file");
  }
}

TEST(ResetReader, RefusesAValueOutsideItsType) {
  std::istringstream in("2\n");
  ResetReader reader(in, "reset.txt", DTYPE_BOOLEAN);
  try {
    reader.next(1);
    FAIL() << "no error for a boolean 2";
  } catch (const InputError& error) {
    EXPECT_STREQ(error.what(), "reset.txt:1: expected a boolean (0 or 1), found '2'");
  }
}

TEST(ResetReader, AnswersAnotherSpellingOfANonFiniteValueWithTheOnesItTakes) {
  std::istringstream in("0\nInf\n");
  ResetReader reader(in, "reset.txt", DTYPE_SINGLE);
  EXPECT_EQ(reader.next(1), 0.0);
  try {
    reader.next(2);
    FAIL() << "no error for Inf";
  } catch (const InputError& error) {
    EXPECT_STREQ(error.what(),
                 "reset.txt:2: expected a real number, found 'Inf' (write nan, inf or -inf)");
  }
}

}  // namespace
