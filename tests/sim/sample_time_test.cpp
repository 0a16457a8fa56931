// The command line takes a sample time of 0 (continuous) or a positive
// finite period, and an offset that is finite, not negative and smaller than
// the period; anything else is a usage error naming the option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/program_options.h"

namespace {

using plenvask::cli::CommandLine;

// Parses a command line in-process for each pair of period and offset, and checks either that
// options come back or that the refusal has the exact text and status. No program is started and
// in.txt is never opened by the test, as it merely fills the place of the input option.
struct TimeCase {
  const char* label;
  const char* sampleTime;
  const char* offset;
  std::string error;  // empty: accepted
};

// Makes GoogleTest print the label, not the fields, for a case.
void PrintTo(const TimeCase& c, std::ostream* os) {
  *os << c.label;
}

class SampleTimes : public testing::TestWithParam<TimeCase> {};

TEST_P(SampleTimes, AreAcceptedOrRefusedByName) {
  const TimeCase& c = GetParam();
  // The vector stands in for argv, program name first. It holds pointers into the case, which
  // outlives the call.
  const std::vector<const char*> args = {"plenvask-sim", "--input",  "in.txt", "--sample-time",
                                         c.sampleTime,   "--offset", c.offset};
  const CommandLine line =
      plenvask::cli::parseCommandLine(static_cast<int>(args.size()), args.data());
  // An accepted pair must also leave err empty, so a message printed beside valid options fails.
  if (c.error.empty()) {
    EXPECT_TRUE(line.options.has_value()) << line.err;
    EXPECT_EQ(line.err, "");
  } else {
    EXPECT_FALSE(line.options.has_value());
    EXPECT_EQ(line.exitStatus, 2);
    // The message is one line that names the option, followed by the help hint, and nothing else.
    EXPECT_EQ(line.err, "plenvask-sim: usage error: " + c.error + "\n" +
                            "Try 'plenvask-sim --help' for more information.\n");
  }
}

std::string caseName(const testing::TestParamInfo<TimeCase>& tested) {
  return tested.param.label;
}

// This and OFFSET stop after "found ", so that a case adds the refused text in quotes just as it
// was typed.
const std::string PERIOD =
    "--sample-time: expected 0 (continuous) or a positive finite number, found ";
const std::string OFFSET =
    "--offset: expected a number of at least 0 and smaller than the sample time, found ";

// The values that begin with a dash, such as -inf and -2, must be taken as the value of the option
// before them. A nan needs rows of its own because its comparisons are false: a test like "offset
// < 0 or offset >= period" would let it through. Minus zero equals 0 and is accepted. The offset
// range is half-open, so 0.5 with period 0.5 is refused while 0.25 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Options, SampleTimes,
    testing::Values(TimeCase{"periodWithOffset", "0.5", "0.25", ""},
                    TimeCase{"continuous", "0", "0", ""},
                    TimeCase{"negativeZeroOffset", "1", "-0", ""},
                    TimeCase{"nanPeriod", "nan", "0", PERIOD + "'nan'"},
                    TimeCase{"infinitePeriod", "inf", "0", PERIOD + "'inf'"},
                    TimeCase{"minusInfinitePeriod", "-inf", "0", PERIOD + "'-inf'"},
                    TimeCase{"negativePeriod", "-2", "0", PERIOD + "'-2'"},
                    TimeCase{"nanOffset", "1", "nan", OFFSET + "'nan'"},
                    TimeCase{"infiniteOffset", "1", "inf", OFFSET + "'inf'"},
                    TimeCase{"negativeOffset", "1", "-0.5", OFFSET + "'-0.5'"},
                    TimeCase{"offsetEqualToThePeriod", "0.5", "0.5", OFFSET + "'0.5'"},
                    TimeCase{"offsetBeyondThePeriod", "1", "3", OFFSET + "'3'"},
                    TimeCase{"continuousWithAnOffset", "0", "0.5",
                             "--offset: a continuous sample time (0) takes offset 0, found '0.5'"}),
    caseName);

}  // namespace
