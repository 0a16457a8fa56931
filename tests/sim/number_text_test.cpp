// Numbers read from text round exactly once, and numbers written read back
// to the same value in their precision.
#include "sim/base/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "plenvask/host_constants.h"

namespace {

using namespace plenvask::sim;

// A row is checked in both directions: text is what formatting value must give and also what is
// parsed back. The hexadecimal literals fix the bits of value, so the expectation does not depend
// on how a decimal literal rounds.
struct DoubleText {
  const char* label;
  double value;
  const char* text;
};

class DoubleRoundTrip : public testing::TestWithParam<DoubleText> {};

TEST_P(DoubleRoundTrip, WritesShortestTextAndReadsTheSameBits) {
  const DoubleText& c = GetParam();
  EXPECT_EQ(formatDouble(c.value), c.text);
  // The assertion guards the dereference below, since an empty optional has no value to compare.
  const std::optional<double> read = parseDouble(c.text);
  ASSERT_TRUE(read.has_value());
  // Bits are compared because -0.0 == 0.0 holds, so a lost sign in the "-0" row would pass an
  // ordinary comparison.
  EXPECT_EQ(std::bit_cast<uint64_t>(*read), std::bit_cast<uint64_t>(c.value));
}

// The rows sit where digits are hardest to choose. The smallest subnormal is 2^-1074, about
// 4.94e-324, and one digit is enough to single it out: 5e-324. The largest subnormal and the
// smallest normal are neighbours, so their texts differ only in the last digits.
INSTANTIATE_TEST_SUITE_P(
    Values, DoubleRoundTrip,
    testing::Values(
        DoubleText{"tenth", 0x1.999999999999ap-4, "0.1"}, DoubleText{"negativeZero", -0.0, "-0"},
        DoubleText{"fiveThirds", 0x1.aaaaaaaaaaaabp+0, "1.6666666666666667"},
        DoubleText{"smallestSubnormal", 0x0.0000000000001p-1022, "5e-324"},
        DoubleText{"largestSubnormal", 0x0.fffffffffffffp-1022, "2.225073858507201e-308"},
        DoubleText{"smallestNormal", 0x1p-1022, "2.2250738585072014e-308"},
        DoubleText{"largestFinite", 0x1.fffffffffffffp+1023, "1.7976931348623157e+308"},
        DoubleText{"mostNegativeFinite", -0x1.fffffffffffffp+1023, "-1.7976931348623157e+308"},
        DoubleText{"largeOffset", 0x1.7d78400666666p+26, "100000000.1"},
        DoubleText{"infinity", std::numeric_limits<double>::infinity(), "inf"},
        DoubleText{"negativeInfinity", -std::numeric_limits<double>::infinity(), "-inf"}),
    [](const testing::TestParamInfo<DoubleText>& tested) {
      // The label becomes the end of the test's name, so it has to be unique in its suite and made
      // of letters, digits or underscores.
      return std::string(tested.param.label);
    });

struct FloatText {
  const char* label;
  float value;
  const char* text;
};

class FloatRoundTrip : public testing::TestWithParam<FloatText> {};

TEST_P(FloatRoundTrip, WritesShortestSingleTextAndReadsTheSameBits) {
  const FloatText& c = GetParam();
  // Widening to double before formatting would fail the first row, giving 0.10000000149011612
  // instead of 0.1.
  EXPECT_EQ(formatFloat(c.value), c.text);
  const std::optional<float> read = parseFloat(c.text);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(std::bit_cast<uint32_t>(*read), std::bit_cast<uint32_t>(c.value));
}

// 2^-149 is about 1.4e-45, yet 1e-45 is enough, because it is nearer to that single than to zero.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatRoundTrip,
    testing::Values(FloatText{"tenth", 0x1.99999ap-4f, "0.1"},
                    FloatText{"negativeZero", -0.0f, "-0"},
                    FloatText{"fiveThirds", 0x1.aaaaaap+0f, "1.6666666"},
                    FloatText{"smallestSubnormal", 0x1p-149f, "1e-45"},
                    FloatText{"largestSubnormal", 0x1.fffffcp-127f, "1.1754942e-38"},
                    FloatText{"largestFinite", 0x1.fffffep+127f, "3.4028235e+38"}),
    [](const testing::TestParamInfo<FloatText>& tested) {
      return std::string(tested.param.label);
    });

TEST(NumberText, SingleIsRoundedOnceFromTheDecimal) {
  // Just above the midpoint between 1 and the next single: rounding through
  // double would land on the midpoint and then round to even, giving 1.
  const std::optional<float> read = parseFloat("1.0000000596046447753906251");
  ASSERT_TRUE(read.has_value());
  // The midpoint is 1 + 2^-24 = 1.000000059604644775390625, and the text exceeds it by 1e-25, far
  // less than the spacing of doubles there. The correct result is therefore the upper neighbour, 1
  // + 2^-23.
  EXPECT_EQ(*read, 0x1.000002p+0f);
}

// The sign of a NaN is dropped in writing, so there is no "-nan" in the output.
TEST(NumberText, EveryNanIsWrittenAsNan) {
  EXPECT_EQ(formatDouble(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(formatDouble(-std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(formatFloat(-std::numeric_limits<float>::quiet_NaN()), "nan");
  // The fallback 0.0 is not a NaN, so a refused text fails here too.
  EXPECT_TRUE(std::isnan(parseDouble("nan").value_or(0.0)));
}

// A decimal out of range is still a number: it becomes an infinity or a signed zero and is not
// refused. 2e-324 lies below half the smallest subnormal, about 2.47e-324, and so rounds to zero.
TEST(NumberText, DecimalsBeyondTheRangeRoundAsIeeeArithmeticDoes) {
  EXPECT_EQ(parseDouble("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(parseDouble("-1e400"), -std::numeric_limits<double>::infinity());
  // Zero bits mean positive zero. The fallback 1.0 has other bits and a clear sign, so an empty
  // result fails this line and the next.
  EXPECT_EQ(std::bit_cast<uint64_t>(parseDouble("2e-324").value_or(1.0)), 0u);
  EXPECT_TRUE(std::signbit(parseDouble("-1e-400").value_or(1.0)));
  EXPECT_EQ(parseFloat("1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(parseDouble("+2.5"), 2.5);
}

// The whole text has to be used up, trailing blanks included. One leading plus is accepted
// elsewhere, so "+-1" and "++1" check that it does not hide a second sign.
TEST(NumberText, RefusesTextThatIsNotOneNumber) {
  for (const char* text : {"", "abc", "1.2.3", "1e", "0x10", "--1", "+-1", "++1", "1 ", "1i", "-"})
    EXPECT_FALSE(parseDouble(text).has_value()) << "'" << text << "'";
}

struct ComplexText {
  const char* label;
  const char* text;
  double re, im;
};

class ComplexReading : public testing::TestWithParam<ComplexText> {};

TEST_P(ComplexReading, ReadsBothParts) {
  const ComplexText& c = GetParam();
  // The false asks for double precision; the test of single rounding below passes true.
  const std::optional<ComplexValue> value = parseComplex(c.text, false);
  ASSERT_TRUE(value.has_value()) << c.text;
  EXPECT_EQ(value->re, c.re);
  EXPECT_EQ(value->im, c.im);
}

// The sign that parts the two numbers is not simply the first or last one: in "1e-5+2e+3i" it is
// the middle of three, the others belonging to exponents. In "-inf+infj" only the final letter is
// the imaginary unit.
INSTANTIATE_TEST_SUITE_P(Forms, ComplexReading,
                         testing::Values(ComplexText{"realOnly", "3", 3.0, 0.0},
                                         ComplexText{"imaginaryOnly", "-2.5i", 0.0, -2.5},
                                         ComplexText{"imaginaryWithJ", "4j", 0.0, 4.0},
                                         ComplexText{"sum", "1+2i", 1.0, 2.0},
                                         ComplexText{"difference", "1-2i", 1.0, -2.0},
                                         ComplexText{"exponents", "1e-5+2e+3i", 1e-5, 2e3},
                                         ComplexText{"infinities", "-inf+infj",
                                                     -std::numeric_limits<double>::infinity(),
                                                     std::numeric_limits<double>::infinity()}),
                         [](const testing::TestParamInfo<ComplexText>& tested) {
                           return std::string(tested.param.label);
                         });

// The unit needs a number before it, the real part comes first, and exactly one sign joins the two
// parts.
TEST(NumberText, RefusesMalformedComplexValues) {
  for (const char* text : {"i", "1+i", "1+2", "1+2ii", "1++2i", "1+-2i", "2i+1", "1 +2i"})
    EXPECT_FALSE(parseComplex(text, false).has_value()) << "'" << text << "'";
}

// The parts are held as doubles but carry the single's value, which differs from the double
// nearest to 0.1.
TEST(NumberText, ComplexSingleRoundsEachPartToSingle) {
  const std::optional<ComplexValue> value = parseComplex("0.1-0.1i", true);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->re, static_cast<double>(0x1.99999ap-4f));
  EXPECT_EQ(value->im, -static_cast<double>(0x1.99999ap-4f));
}

// Values are tried at the edges of each type. The result must hold both -128 and 4294967295, so 32
// bits are not enough for it. Text with a decimal point is refused even when its value is whole.
TEST(NumberText, IntegersAreCheckedAgainstTheirTypesRange) {
  EXPECT_EQ(parseInteger("-128", DTYPE_INT8), -128);
  EXPECT_FALSE(parseInteger("128", DTYPE_INT8).has_value());
  EXPECT_EQ(parseInteger("255", DTYPE_UINT8), 255);
  EXPECT_FALSE(parseInteger("-1", DTYPE_UINT8).has_value());
  EXPECT_EQ(parseInteger("4294967295", DTYPE_UINT32), 4294967295);
  EXPECT_EQ(parseInteger("+1", DTYPE_BOOLEAN), 1);
  EXPECT_FALSE(parseInteger("2", DTYPE_BOOLEAN).has_value());
  EXPECT_FALSE(parseInteger("1.0", DTYPE_INT32).has_value());
}

// Elements arrive as doubles whatever their type, and the type picks the text: the same 0.1f is
// 0.1 as a single and 0.10000000149011612 as a double. The large integer below is 2^63 - 1024, the
// last double before 2^63.
TEST(NumberText, ElementsAreWrittenInTheirType) {
  EXPECT_EQ(formatElement(DTYPE_UINT8, 3.0), "3");
  EXPECT_EQ(formatElement(DTYPE_INT32, -2147483648.0), "-2147483648");
  EXPECT_EQ(formatElement(DTYPE_SINGLE, static_cast<double>(0.1f)), "0.1");
  EXPECT_EQ(formatElement(DTYPE_DOUBLE, static_cast<double>(0.1f)), "0.10000000149011612");
  EXPECT_EQ(formatComplexElement(DTYPE_DOUBLE, 1.0, -2.0), "1-2i");
  // A NaN part has no sign of its own in text, so a plus joins it.
  EXPECT_EQ(formatComplexElement(DTYPE_DOUBLE, 0.5, std::nan("")), "0.5+nani");
  // Exact integers to 2^63; what an integer type cannot hold as its shortest double.
  EXPECT_EQ(formatElement(DTYPE_INT32, 0x1.fffffffffffffp+62), "9223372036854774784");
  EXPECT_EQ(formatElement(DTYPE_INT32, 1e300), "1e+300");
  EXPECT_EQ(formatElement(DTYPE_UINT8, 0.5), "0.5");
}

// The article goes by sound, so uint32 takes "a" although it begins with a vowel letter.
TEST(NumberText, DataTypesAreNamedWithTheirArticle) {
  EXPECT_EQ(dataTypeWithArticle(DTYPE_INT8), "an int8");
  EXPECT_EQ(dataTypeWithArticle(DTYPE_UINT32), "a uint32");
  EXPECT_EQ(dataTypeWithArticle(DTYPE_DOUBLE), "a double");
  EXPECT_EQ(dataTypeWithArticle(DTYPE_BOOLEAN), "a boolean");
}

}  // namespace
