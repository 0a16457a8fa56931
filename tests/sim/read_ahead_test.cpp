// Reading ahead and writing behind on threads: the steps keep their order
// across chunks, and an error arrives after exactly the steps before it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/input/prefetch_source.h"
#include "sim/input/table_reader.h"
#include "sim/output/threaded_writer.h"

namespace {

using namespace plenvask::sim;

// Steps 1 to count, one value each, then a line that is not a number.
std::string stepsThenJunk(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\n";
  return text + "junk\n";
}

TEST(PrefetchSource, GivesEveryStepInOrderThenTheErrorOfTheLineAfterThem) {
  constexpr int STEPS = 10000;  // more than two chunks
  std::istringstream in(stepsThenJunk(STEPS));
  auto reader = std::make_unique<TableReader>(in, "in.txt", ElementFormat{false, DTYPE_DOUBLE}, 0,
                                              TextLayout{});
  ASSERT_EQ(reader->width(), 1u);
  PrefetchSource source(std::move(reader));
  std::vector<double> parts;
  for (int i = 1; i <= STEPS; ++i) {
    ASSERT_TRUE(source.next(parts));
    ASSERT_EQ(parts, std::vector<double>{static_cast<double>(i)});
  }
  try {
    source.next(parts);
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_STREQ(error.what(), "in.txt:10001: value 1: expected a real number, found 'junk'");
  }
}

TEST(PrefetchSource, CanBeLeftBeforeTheEnd) {
  std::istringstream in(stepsThenJunk(20000));
  auto reader = std::make_unique<TableReader>(in, "in.txt", ElementFormat{false, DTYPE_DOUBLE}, 0,
                                              TextLayout{});
  ASSERT_EQ(reader->width(), 1u);
  PrefetchSource source(std::move(reader));
  std::vector<double> parts;
  EXPECT_TRUE(source.next(parts));
}

TEST(ThreadedWriter, WritesWhatTheWriterItWrapsWritesInTheSameOrder) {
  const OutputShape shape{plenvask::kit::Dims::vector(2), DTYPE_DOUBLE, false};
  std::ostringstream direct, threaded;
  auto plain = makeTextWriter(direct, shape, false);
  auto behind = makeThreadedWriter(makeTextWriter(threaded, shape, false), shape);
  for (long step = 1; step <= 20000; ++step) {
    const double values[2] = {static_cast<double>(step) / 3, -static_cast<double>(step)};
    plain->write(step, values);
    behind->write(step, values);
  }
  plain->finish();
  behind->finish();
  EXPECT_EQ(threaded.str(), direct.str());
  EXPECT_EQ(threaded.str().substr(0, 23), "0.3333333333333333,-1\n0");
}

}  // namespace
