// --last's writer: the last step of a run that completed, and nothing at all
// of one that a failure ended.
#include <gtest/gtest.h>

#include <sstream>

#include "plenvask/host_constants.h"
#include "sim/output/output_writer.h"

namespace {

using namespace plenvask::sim;

TEST(LastStepWriter, WritesNothingWhenAFailureEndsTheRun) {
  const OutputShape shape{plenvask::kit::Dims::vector(1), DTYPE_DOUBLE, false};
  std::ostringstream out;
  const auto writer = makeLastStepWriter(makeCsvWriter(out, shape, 1, 0, false), shape);
  for (long step = 1; step <= 3; ++step) {
    const double value = static_cast<double>(step);
    writer->write(step, &value);
  }
  writer->finishAfterFailure();
  writer->finish();
  EXPECT_EQ(out.str(), "");
}

}  // namespace
