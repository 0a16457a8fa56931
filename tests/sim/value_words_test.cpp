// Which fields of a first line may name a column: words, never numbers,
// words for non-finite values or damaged numbers.
#include "sim/input/value_words.h"

#include <gtest/gtest.h>

#include <string>

#include "plenvask/host_constants.h"

namespace {

using plenvask::sim::mayNameAColumn;
using plenvask::sim::nonFiniteHint;

// Shared by both suites below. The label becomes the test's name, so it may hold only letters and
// digits and must be unique within its suite.
struct FieldCase {
  const char* label;
  const char* text;
  // The expected answer: whether the field may name a column or, in the second suite, whether it
  // looks like a time stamp.
  bool name;
};

class FirstLineField : public testing::TestWithParam<FieldCase> {};

TEST_P(FirstLineField, MayNameAColumnOnlyWhenItIsAWord) {
  EXPECT_EQ(mayNameAColumn(GetParam().text), GetParam().name) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FirstLineField,
    testing::Values(
        FieldCase{"word", "voltage", true}, FieldCase{"wordWithDigits", "x12", true},
        FieldCase{"matrixElement", "y(1,1)", true}, FieldCase{"dottedDuplicate", "a.1", true},
        FieldCase{"capitalI", "I", true}, FieldCase{"oxygen", "O2", true},
        FieldCase{"notAscii", "\xce\x94t", true}, FieldCase{"parenthesisedWord", "(mV)", true},
        FieldCase{"empty", "", false}, FieldCase{"decimal", "-2.5e3", false},
        FieldCase{"complex", "1+2i", false}, FieldCase{"imaginaryInfinity", "infi", false},
        FieldCase{"nan", "nan", false}, FieldCase{"capitalNan", "NaN", false},
        FieldCase{"signedInfinity", "-Infinity", false}, FieldCase{"missingR", "NA", false},
        FieldCase{"missingSlash", "n/a", false}, FieldCase{"missingSpreadsheet", "#N/A", false},
        FieldCase{"nanPayload", "NAN(12)", false}, FieldCase{"twoPoints", "1.2.3", false},
        FieldCase{"twoSigns", "+-3", false}, FieldCase{"decimalCommaExponent", "1,5e", false},
        FieldCase{"pythonComplex", "(1+2j)", false}, FieldCase{"dash", "-", false},
        FieldCase{"pointFirst", ".5V", false}, FieldCase{"lForOne", "l.5", false},
        FieldCase{"capitalOForZero", "O.25", false}, FieldCase{"digitFirst", "1st", false}),
    [](const testing::TestParamInfo<FieldCase>& tested) { return tested.param.label; });

class TimeStampShape : public testing::TestWithParam<FieldCase> {};

// A date needs both its separators, so 2024-03-01 passes and 1-2 does not. A time needs digits
// after its colon, so 10:00 passes and 10: does not. The dash of an exponent, as in 1e-5, makes no
// date.
TEST_P(TimeStampShape, IsADateATimeOrBoth) {
  EXPECT_EQ(plenvask::sim::looksLikeATimeStamp(GetParam().text), GetParam().name)
      << GetParam().text;
}

// name: the field has the shape of a time stamp.
INSTANTIATE_TEST_SUITE_P(
    Fields, TimeStampShape,
    testing::Values(
        FieldCase{"isoDate", "2024-03-01", true}, FieldCase{"slashedDate", "03/01/2024", true},
        FieldCase{"timeOfDay", "10:00", true}, FieldCase{"timeWithFraction", "10:00:00.250", true},
        FieldCase{"dateAndTimeWithABlank", "2024-03-01 10:00:00", true},
        FieldCase{"dateAndTimeWithT", "2024-03-01T10:00:00", true},
        FieldCase{"oneDash", "1-2", false}, FieldCase{"exponent", "1e-5", false},
        FieldCase{"negative", "-2024-03-01", false}, FieldCase{"trailingColon", "10:", false},
        FieldCase{"word", "time", false}, FieldCase{"decimal", "2024.5", false}),
    [](const testing::TestParamInfo<FieldCase>& tested) { return tested.param.label; });

// An empty hint has three reasons: the spelling is already taken, as with NaN, +inf and -inf; the
// text is no spelling of a non-finite value, as with abc; or the type is an integer, which has no
// such value to write.
TEST(NonFiniteHint, IsGivenForTheSpellingsNotTakenWhereARealIsExpected) {
  EXPECT_EQ(nonFiniteHint("nan(1)", DTYPE_DOUBLE), " (write nan, inf or -inf)");
  EXPECT_EQ(nonFiniteHint("#N/A", DTYPE_SINGLE), " (write nan, inf or -inf)");
  EXPECT_EQ(nonFiniteHint("NaN", DTYPE_DOUBLE), "");
  EXPECT_EQ(nonFiniteHint("+inf", DTYPE_SINGLE), "");
  EXPECT_EQ(nonFiniteHint("-inf", DTYPE_DOUBLE), "");
  EXPECT_EQ(nonFiniteHint("abc", DTYPE_DOUBLE), "");
  EXPECT_EQ(nonFiniteHint("NaN", DTYPE_UINT8), "");
}

}  // namespace
