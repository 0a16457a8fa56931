// Reading ahead and writing behind on threads: the steps keep their order
// across chunks, and an error arrives after exactly the steps before it; a
// table parsed in pieces on several threads gives what the reader gives
// alone, wherever the pieces are cut.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/time_stamps.h"
#include "sim/input/parallel_table_source.h"
#include "sim/input/prefetch_source.h"
#include "sim/input/table_reader.h"
#include "sim/output/threaded_writer.h"

namespace {

using namespace plenvask::sim;

// Steps 1 to count, one value each, then a line that is not a number.
std::string stepsThenJunk(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\n";
  // The junk stands on line count + 1, which is the line number the error has to name.
  return text + "junk\n";
}

TEST(PrefetchSource, GivesEveryStepInOrderThenTheErrorOfTheLineAfterThem) {
  constexpr int STEPS = 10000;  // more than two chunks
  std::istringstream in(stepsThenJunk(STEPS));
  // The stream is declared before the source and so destroyed after it; the source goes on reading
  // from it until its own destructor has run.
  auto reader = std::make_unique<TableReader>(in, "in.txt", ElementFormat{false, DTYPE_DOUBLE}, 0,
                                              TextLayout{});
  ASSERT_EQ(reader->width(), 1u);
  PrefetchSource source(std::move(reader));
  std::vector<double> parts;
  for (int i = 1; i <= STEPS; ++i) {
    // The fatal ASSERT forms end the test at the first wrong step, where EXPECT could report
    // thousands of failures after a single lost one.
    ASSERT_TRUE(source.next(parts));
    ASSERT_EQ(parts, std::vector<double>{static_cast<double>(i)});
  }
  try {
    // All 10000 good steps have been handed out by now, so the error has to come from this call
    // and not from an earlier one, however far ahead the source had already read.
    source.next(parts);
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_STREQ(error.what(), "in.txt:10001: value 1: expected a real number, found 'junk'");
  }
}

// One step is taken of 20000, and the error at the end is never fetched. The test finishes only if
// destroying the source stops the reading without waiting for somebody to take the rest.
TEST(PrefetchSource, CanBeLeftBeforeTheEnd) {
  std::istringstream in(stepsThenJunk(20000));
  auto reader = std::make_unique<TableReader>(in, "in.txt", ElementFormat{false, DTYPE_DOUBLE}, 0,
                                              TextLayout{});
  ASSERT_EQ(reader->width(), 1u);
  PrefetchSource source(std::move(reader));
  std::vector<double> parts;
  EXPECT_TRUE(source.next(parts));
}

// What a source gave: each step's parts as bits (NaN payloads told apart),
// the time stamps it handed on, and the error that ended it.
struct Reading {
  // Comparing doubles would fail here in two ways: a NaN differs from itself, and -0 equals 0. As
  // bits, equal NaNs match and a lost sign shows.
  std::vector<std::vector<uint64_t>> steps;
  std::vector<std::string> stamps;
  std::string error;
  bool operator==(const Reading&) const = default;
};

struct TableCase {
  const char* label;
  std::string text;
  TextLayout layout;
  // Real double values unless a case says otherwise; only the complex case sets its own format.
  ElementFormat format{false, DTYPE_DOUBLE};
};

void PrintTo(const TableCase& c, std::ostream* os) {
  *os << c.label;
}

// pieceBytes 0: the reader alone.
Reading readTable(const TableCase& c, size_t pieceBytes, size_t workers) {
  std::istringstream in(c.text);
  // The layout is copied because each reading needs a TimeStamps object of its own. The reader
  // gets a copy of the shared pointer, so the stamps it stores can still be taken here after the
  // reader is gone.
  TextLayout layout = c.layout;
  if (layout.timeColumn) layout.timeStamps = std::make_shared<TimeStamps>();
  auto reader = std::make_unique<TableReader>(in, "in.txt", c.format, 0, layout, c.text.size());
  Reading reading;
  try {
    // Called inside the try block, so that an InputError raised this early is recorded like one
    // raised by a later step.
    reader->width();
    std::unique_ptr<DataSource> source = std::move(reader);
    // The reader is held as a DataSource so that one loop serves both ways of reading.
    // ParallelTableSource wants the TableReader back; the cast is valid because source can hold
    // nothing else at this point.
    if (pieceBytes > 0)
      source = std::make_unique<ParallelTableSource>(
          std::unique_ptr<TableReader>(static_cast<TableReader*>(source.release())), workers,
          c.text.size(), pieceBytes);
    // Steps read before an error stay in the reading, so comparing two readings also checks that
    // the error came after the same number of steps.
    for (std::vector<double> parts; source->next(parts);) {
      reading.steps.emplace_back();
      for (double part : parts) reading.steps.back().push_back(std::bit_cast<uint64_t>(part));
    }
  } catch (const InputError& error) {
    reading.error = error.what();
  }
  // Stamps are taken by step number, counted from 1, and only for steps that were given.
  if (layout.timeStamps)
    for (size_t step = 1; step <= reading.steps.size(); ++step)
      reading.stamps.push_back(layout.timeStamps->take(static_cast<long>(step)));
  return reading;
}

// Lines of two values each, line ends of every kind among them; a line
// of text in place of line number `bad` (0: none).
std::string mixedLines(int count, int bad) {
  static const char* const ENDS[] = {"\n", "\r\n", "\r", "\n# comment\n", "\r\n\r\n"};
  std::string text = "# a table\r\n";
  for (int i = 1; i <= count; ++i) {
    text += i == bad ? "1 x" : std::to_string(i) + "," + std::to_string(i % 7) + ".5";
    text += ENDS[i % 5];
  }
  return text + "1e300 -0";  // the last line has no end
}

// The minutes run from 10 to 59 and so keep two digits. The last cell is empty where i % 17 is 16,
// which in 40 lines happens at i = 16 and i = 33.
std::string stampedLines(int count) {
  std::string text = "when,a,\"b c\"\n";
  for (int i = 0; i < count; ++i)
    text += "\"2024-03-01 10:" + std::to_string(10 + i % 50) + "\",\"" + std::to_string(i) + "\"" +
            (i % 17 == 16 ? "," : ",-" + std::to_string(i)) + "\n";
  return text;
}

class ParallelTable : public testing::TestWithParam<TableCase> {};

TEST_P(ParallelTable, GivesWhatTheReaderGivesAloneWhereverThePiecesAreCut) {
  const Reading alone = readTable(GetParam(), 0, 0);
  // With pieces of one byte a cut is tried at every place, between "\r" and "\n" and inside quotes
  // too. At 4096 bytes each table here is smaller than a piece, so nothing is cut.
  for (const size_t pieceBytes : {1, 2, 3, 5, 8, 61, 4096})
    for (const size_t workers : {1, 3})
      ASSERT_EQ(readTable(GetParam(), pieceBytes, workers), alone)
          << pieceBytes << " bytes a piece, " << workers << " workers";
}

TextLayout missingAsNaN() {
  TextLayout layout;
  layout.missingNaN = true;
  layout.timeColumn = true;
  layout.header = true;
  return layout;
}

// In aCountThatDiffers the added "\n" first ends the open last line of mixedLines, then a line of
// three values follows lines of two. In complexValues, 1e-320 is too small for a single. A table
// with only a header must give the same result, error or none, both ways.
INSTANTIATE_TEST_SUITE_P(
    Tables, ParallelTable,
    testing::Values(TableCase{"lineEndsOfEveryKind", mixedLines(60, 0), {}},
                    TableCase{"aBadValueAfterManyLines", mixedLines(60, 47), {}},
                    TableCase{"aCountThatDiffers", mixedLines(30, 0) + "\n1 2 3\n4 5\n", {}},
                    TableCase{"timeStampsAndEmptyCellsAsNaN", stampedLines(40), missingAsNaN()},
                    TableCase{"anEmptyCellRefused", stampedLines(40),
                              [] {
                                TextLayout layout = missingAsNaN();
                                layout.missingNaN = false;
                                return layout;
                              }()},
                    TableCase{"complexValues",
                              "1+2i (3-4j)\n-0 nan\n5i 1e-320-infi\n",
                              {},
                              {true, DTYPE_SINGLE}},
                    TableCase{"nothingAfterTheHeader", "a b\n# none\n",
                              [] {
                                TextLayout layout;
                                layout.header = true;
                                return layout;
                              }()}),
    [](const testing::TestParamInfo<TableCase>& tested) { return tested.param.label; });

TEST(ParallelTable, CanBeLeftBeforeTheEnd) {
  std::istringstream in(stepsThenJunk(20000));
  auto reader = std::make_unique<TableReader>(in, "in.txt", ElementFormat{false, DTYPE_DOUBLE}, 0,
                                              TextLayout{});
  ASSERT_EQ(reader->width(), 1u);
  // No total size is given here, unlike in readTable. With 16 bytes a piece the text makes
  // thousands of pieces, nearly all of them unread when the source is destroyed.
  ParallelTableSource source(std::move(reader), 4, std::nullopt, 16);
  std::vector<double> parts;
  EXPECT_TRUE(source.next(parts));
  EXPECT_EQ(parts, std::vector<double>{1.0});
}

TEST(ThreadedWriter, WritesWhatTheWriterItWrapsWritesInTheSameOrder) {
  const OutputShape shape{plenvask::kit::Dims::vector(2), DTYPE_DOUBLE, false};
  std::ostringstream direct, threaded;
  auto plain = makeTextWriter(direct, shape, false);
  auto behind = makeThreadedWriter(makeTextWriter(threaded, shape, false), shape);
  for (long step = 1; step <= 20000; ++step) {
    // The array lives for one turn of the loop, so the threaded writer must not use the pointer
    // after write has returned.
    const double values[2] = {static_cast<double>(step) / 3, -static_cast<double>(step)};
    plain->write(step, values);
    behind->write(step, values);
  }
  // Both writers are finished before the strings are compared; until then the threaded one may
  // still hold steps it has not written.
  plain->finish();
  behind->finish();
  EXPECT_EQ(threaded.str(), direct.str());
  // The first 23 characters are the first line, its end and the start of the second line. This
  // shows that the two equal strings are not both empty.
  EXPECT_EQ(threaded.str().substr(0, 23), "0.3333333333333333,-1\n0");
}

}  // namespace
