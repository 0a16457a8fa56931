// Signal and reset files end their lines with LF, CR LF or a lone CR, and
// line numbers in messages count each of them once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/input/input_formats.h"
#include "sim/input/table_reader.h"

namespace {

using plenvask::sim::InputError;
using plenvask::sim::TableReader;
using plenvask::sim::TextLayout;

// Runs short texts with LF, CR LF and lone CR line ends through TableReader and the reset input,
// and compares what comes out with hand-written values. Each case pairs a text with the steps it
// must give, and one parameterised test reads every text to its end. Two single tests check the
// line number in an error message and the values of a reset input.
struct LineEndCase {
  const char* label;
  std::string text;
  std::vector<std::vector<double>> steps;
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
  *os << c.label;
}

class LineEnds : public testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, EachEndsOneStep) {
  std::istringstream in(GetParam().text);
  TableReader reader(in, "in.txt", {}, 0, TextLayout{});
  std::vector<std::vector<double>> steps;
  // The width is asked for before the first step, and the full list of steps expected below shows
  // that asking takes no step away.
  reader.width();
  for (std::vector<double> step; reader.next(step);) steps.push_back(step);
  EXPECT_EQ(steps, GetParam().steps);
}

std::string caseName(const testing::TestParamInfo<LineEndCase>& tested) {
  return tested.param.label;
}

INSTANTIATE_TEST_SUITE_P(
    PlainText, LineEnds,
    testing::Values(
        LineEndCase{"loneCarriageReturns", "1 2 3\r4 5 6\r", {{1, 2, 3}, {4, 5, 6}}},
        LineEndCase{"mixedEnds", "1 2\r\n3 4\r5 6\n7 8", {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
        LineEndCase{"blankLinesBetweenCarriageReturns", "1\r\r# note\r\n2\r", {{1}, {2}}}),
    caseName);

TEST(LineEnds, LineNumbersCountEveryKindOfLineEnd) {
  std::istringstream in("1\r2\r\n\r3 4\n");
  TableReader reader(in, "in.txt", {}, 0, TextLayout{});
  std::vector<double> step;
  EXPECT_TRUE(reader.next(step));
  EXPECT_EQ(step, (std::vector<double>{1}));
  EXPECT_TRUE(reader.next(step));
  EXPECT_EQ(step, (std::vector<double>{2}));
  try {
    // The first line held one value, which fixes what later lines must hold.
    reader.next(step);
    FAIL() << "the two-value line was read";
  } catch (const InputError& error) {
    EXPECT_STREQ(error.what(), "in.txt:4: expected 1 value, found 2");
  }
}

TEST(LineEnds, ResetValuesEndWithACarriageReturnToo) {
  std::istringstream in("0\r1\r0");
  // The last 0 has no line end and still counts as the value of step 3.
  const plenvask::sim::ResetInput reader =
      plenvask::sim::openResetInput({&in, "r.txt", "r.txt", DTYPE_DOUBLE});
  EXPECT_EQ(reader.source->next(1), 0.0);
  EXPECT_EQ(reader.source->next(2), 1.0);
  EXPECT_EQ(reader.source->next(3), 0.0);
}

}  // namespace
