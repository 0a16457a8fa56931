// The non-finite values are read in exactly one spelling each: nan, inf and
// -inf, for real values, the parts of complex values and single precision.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "sim/base/number_text.h"

namespace {

using plenvask::sim::parseComplex;
using plenvask::sim::parseDouble;
using plenvask::sim::parseFloat;

// Gives the same spellings to parseDouble, parseFloat and parseComplex and requires them to agree
// on which are read. The table holds the three accepted spellings and near misses of them; the two
// tests after it check the values the accepted ones give, and that both parts of a complex number
// follow the same rule.
struct SpellingCase {
  const char* label;
  const char* text;
  bool accepted;
};

void PrintTo(const SpellingCase& c, std::ostream* os) {
  *os << c.label;
}

class NonFiniteSpellings : public testing::TestWithParam<SpellingCase> {};

TEST_P(NonFiniteSpellings, OnlyTheDocumentedOnesRead) {
  const SpellingCase& c = GetParam();
  EXPECT_EQ(parseDouble(c.text).has_value(), c.accepted);
  EXPECT_EQ(parseFloat(c.text).has_value(), c.accepted);
  EXPECT_EQ(parseComplex(c.text, false).has_value(), c.accepted);
}

std::string caseName(const testing::TestParamInfo<SpellingCase>& tested) {
  return tested.param.label;
}

// The C library's strtod would take every refused spelling here except "+-1". That one guards
// against a parser that drops a leading plus and then reads "-1" from the rest.
INSTANTIATE_TEST_SUITE_P(NumberText, NonFiniteSpellings,
                         testing::Values(SpellingCase{"nan", "nan", true},
                                         SpellingCase{"inf", "inf", true},
                                         SpellingCase{"minusInf", "-inf", true},
                                         SpellingCase{"capitalisedNan", "NaN", false},
                                         SpellingCase{"upperCaseInf", "INF", false},
                                         SpellingCase{"infinity", "infinity", false},
                                         SpellingCase{"capitalisedInfinity", "Infinity", false},
                                         SpellingCase{"plusInf", "+inf", false},
                                         SpellingCase{"minusNan", "-nan", false},
                                         SpellingCase{"nanWithPayload", "nan(123)", false},
                                         SpellingCase{"plusMinusDecimal", "+-1", false},
                                         SpellingCase{"hexadecimal", "0x1p3", false}),
                         caseName);

TEST(NonFiniteSpellings, ReadAsTheirValues) {
  // A NaN is unequal to itself, so isnan is used instead of a comparison.
  EXPECT_TRUE(std::isnan(*parseDouble("nan")));
  // An infinity has all exponent bits set and a zero fraction; the top bit is the sign. Single
  // precision has 8 exponent bits, hence 0xff800000.
  EXPECT_EQ(std::bit_cast<uint64_t>(*parseDouble("inf")), 0x7ff0000000000000u);
  EXPECT_EQ(std::bit_cast<uint64_t>(*parseDouble("-inf")), 0xfff0000000000000u);
  EXPECT_EQ(std::bit_cast<uint32_t>(*parseFloat("-inf")), 0xff800000u);
}

TEST(NonFiniteSpellings, ComplexPartsTakeTheSameSpellings) {
  // The minus both separates the parts and gives the imaginary one its sign: 1 and -inf.
  const auto value = parseComplex("1-infi", false);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->re, 1.0);
  EXPECT_EQ(std::bit_cast<uint64_t>(value->im), 0xfff0000000000000u);
  EXPECT_TRUE(std::isnan(parseComplex("nan+2i", false)->re));
  EXPECT_FALSE(parseComplex("1+Infi", false).has_value());
  EXPECT_FALSE(parseComplex("1+infinityi", false).has_value());
}

}  // namespace
