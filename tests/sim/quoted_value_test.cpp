// Bad values are quoted in messages with every non-printable byte escaped
// and cut to a few dozen characters.
#include "sim/base/quoted_value.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/program_options.h"
#include "program_run.h"

namespace {

using plenvask::sim::quotedValue;

struct QuoteCase {
  const char* label;
  // A std::string and not a C string, so that a case can hold a zero byte in its middle.
  std::string text;
  // The whole expected result, the surrounding quotes included.
  std::string quoted;
};

// GoogleTest finds this by argument-dependent lookup and prints the label of a failing case
// instead of the bytes of the struct.
void PrintTo(const QuoteCase& c, std::ostream* os) {
  *os << c.label;
}

class QuotedValue : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedValue, EscapesAndCuts) {
  EXPECT_EQ(quotedValue(GetParam().text), GetParam().quoted);
}

std::string caseName(const testing::TestParamInfo<QuoteCase>& tested) {
  return tested.param.label;
}

// In nulByte the octal escape takes three digits at most, so the text is '1', a zero byte and '2';
// the length 3 is given because a constructor from a C string would stop at the zero. The last two
// cases hold the limit: 40 bytes stay whole, 41 are cut to 40, with the dots after the closing
// quote.
INSTANTIATE_TEST_SUITE_P(
    Messages, QuotedValue,
    testing::Values(
        QuoteCase{"printableAsItIs", "1.5e3abc", "'1.5e3abc'"},
        QuoteCase{"escapeSequence", "\x1b[31mred", "'\\x1b[31mred'"},
        QuoteCase{"nulByte", std::string("1\0002", 3), "'1\\02'"},
        QuoteCase{"backslash", "a\\b", "'a\\\\b'"},
        QuoteCase{"delAndHighBytes", "\x7f\xc3\xa9", "'\\x7f\\xc3\\xa9'"},
        QuoteCase{"fortyBytesStayWhole", std::string(40, '7'), "'" + std::string(40, '7') + "'"},
        QuoteCase{"longerIsCut", std::string(41, '7'), "'" + std::string(40, '7') + "'..."}),
    caseName);

TEST(QuotedValue, ABadValueOfAMegabyteGivesAShortMessage) {
  const plenvask::test::ScratchDir dir;
  // A first line of numbers, so that the bad one is data and not a header.
  dir.write("in.txt", "1\n\x1b]0;x" + std::string(1 << 20, 'x') + "\n");
  const plenvask::test::ProgramRun run =
      plenvask::test::runProgram(PLENVASK_SIM_PATH, {"--input", "in.txt", "--running", "1"}, dir);
  // The cut counts bytes of the value, not characters of the escaped text: the escape byte and
  // "]0;x" are 5 bytes, so 35 more x make up the 40, although the escape byte is printed as four
  // characters.
  EXPECT_EQ(run.err, "plenvask-sim: in.txt:2: value 1: expected a real number, found '\\x1b]0;x" +
                         std::string(35, 'x') + "'...\n");
  EXPECT_EQ(run.status, 2);
}

constexpr const char* HINT = "Try 'plenvask-sim --help' for more information.\n";

TEST(QuotedValue, OptionValuesAndUnknownArgumentsAreEscapedToo) {
  const char* badNumber[] = {"plenvask-sim", "--fcn", "1\x1b[2J"};
  EXPECT_EQ(plenvask::cli::parseCommandLine(3, badNumber).err,
            std::string("plenvask-sim: usage error: --fcn: expected 0 (variance) or 1 (standard "
                        "deviation), or var or std, found '1\\x1b[2J'\n") +
                HINT);
  const char* unknown[] = {"plenvask-sim", "\x1b]0;title\x07"};
  EXPECT_EQ(plenvask::cli::parseCommandLine(2, unknown).err,
            std::string("plenvask-sim: usage error: unexpected argument '\\x1b]0;title\\x07' (a "
                        "file is given as --input FILE)\n") +
                HINT);
}

}  // namespace
