// A line sink whose file fills up: the write error is reported with its
// reason, the file is cut back to its last whole line, and nothing more is
// taken.
#include "sim/output/line_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "failing_output.h"
#include "sim/base/errors.h"

namespace {

using fuzzsupport::FailingOutputFile;
using plenvask::sim::InputError;
using plenvask::sim::LineSink;

// Lines of width characters each (the line end included), numbered so that
// a cut anywhere shows.
std::string numberedLines(size_t count, size_t width) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    std::string line = std::to_string(i);
    line.resize(width - 1, '7');
    text += line + '\n';
  }
  return text;
}

struct CutCase {
  const char* label;
  std::vector<std::string> pieces;  // each handed to write whole
  size_t limit;                     // bytes the file takes
  std::string kept;                 // what the file holds after the failure
};

void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.label;
}

class LineSinkOnAFullFile : public testing::TestWithParam<CutCase> {};

TEST_P(LineSinkOnAFullFile, KeepsOnlyWholeLinesAndReportsTheReason) {
  const CutCase& c = GetParam();
  auto owned = std::make_unique<FailingOutputFile>(c.limit);
  const FailingOutputFile& file = *owned;
  LineSink sink(std::move(owned));
  std::string error;
  try {
    for (const std::string& piece : c.pieces) sink.write(piece);
    sink.flush();
  } catch (const InputError& thrown) {
    error = thrown.what();
  }
  EXPECT_EQ(error, "cannot write 'out': No space left on device");
  EXPECT_EQ(file.contents(), c.kept);
  // A failed sink takes nothing more.
  sink.write("9\n");
  sink.flush();
  EXPECT_EQ(file.contents(), c.kept);
}

std::string caseName(const testing::TestParamInfo<CutCase>& tested) {
  return tested.param.label;
}

// Pieces longer than the sink's buffer go straight to the file.
const std::string LONG_LINES = numberedLines(5000, 20);

INSTANTIATE_TEST_SUITE_P(
    Sim, LineSinkOnAFullFile,
    testing::Values(CutCase{"failureInsideALineCutsItOff", {"1.5\n", "2.25\n"}, 6, "1.5\n"},
                    CutCase{"failureInsideTheFirstLineLeavesNothing", {"1.5\n2.25\n"}, 2, ""},
                    CutCase{"failureRightAfterALineEndKeepsThatLine", {"1.5\n2.25\n"}, 4, "1.5\n"},
                    CutCase{"failureInALongPieceAfterAnotherKeepsTheFirstPiece",
                            {LONG_LINES, LONG_LINES},
                            LONG_LINES.size() + 1010,
                            LONG_LINES + LONG_LINES.substr(0, 1000)}),
    caseName);

TEST(LineSinkOnAFullFile, FlushedFromASignalHandlerKeepsOnlyWholeLines) {
  auto owned = std::make_unique<FailingOutputFile>(6);
  const FailingOutputFile& file = *owned;
  LineSink sink(std::move(owned));
  sink.write("1.5\n2.25\n");
  sink.flushFromSignal();
  EXPECT_EQ(file.contents(), "1.5\n");
}

}  // namespace
