// The step check run behind the steps sees every step's ports as they were
// when the step was made, in order, and hands back what it found in order.
#include "sim/run/threaded_check.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "plenvask/host_constants.h"

namespace {

using plenvask::sim::PortSignal;
using plenvask::sim::ThreadedCheck;

// Records what it is shown, and finds something at every step whose data
// value is negative.
class RecordingCheck : public plenvask::sim::StepCheck {
 public:
  // Set after the ThreadedCheck is made, since its constructor takes this check, and before the
  // first step, which may call keep through it.
  ThreadedCheck* threaded = nullptr;
  std::vector<long> steps;
  std::vector<double> data, output;
  std::vector<bool> resets;
  // Zero means no failure, because the tests count steps from 1.
  long failAt = 0;
  void step(long step, const PortSignal& in, bool reset, const PortSignal& out) override {
    // Throws before anything is recorded, so the failing step is missing from steps.
    if (step == failAt) throw std::invalid_argument("failed");
    steps.push_back(step);
    data.push_back(in.part(0));
    output.push_back(out.part(1));
    resets.push_back(reset);
    if (in.part(0) < 0) threaded->keep(step, "negative at " + std::to_string(step));
  }
  void finish() override {}
  std::vector<double> state() const override { return {}; }
  void restore(const std::vector<double>&) override {}
};

class CheckBehind : public testing::Test {
 protected:
  // The two signals refer to these arrays, which run overwrites at every step. A check that read
  // them late would find the values of a later step.
  double in[1] = {0.0};
  float out[2] = {0.0f, 0.0f};
  PortSignal data{in, 1, DTYPE_DOUBLE, false};
  PortSignal output{out, 2, DTYPE_SINGLE, false};
  RecordingCheck check;

  // Steps first to last, each with its own values in the ports.
  void run(ThreadedCheck& threaded, long first, long last) {
    for (long step = first; step <= last; ++step) {
      in[0] = step % 1000 == 0 ? -1.0 : static_cast<double>(step);
      // Halves up to 5000 are exact in a float, so the test can compare them with equality.
      out[1] = static_cast<float>(step) / 2;
      threaded.step(step, step % 7 == 0);
    }
  }
};

TEST_F(CheckBehind, SeesEveryStepAsItWasMadeAndKeepsItsFindingsInOrder) {
  ThreadedCheck threaded(check, data, output);
  check.threaded = &threaded;
  run(threaded, 1, 10000);
  // The vectors of the check may be read only after the drain, when it has caught up with the
  // steps.
  threaded.drain();
  ASSERT_EQ(check.steps.size(), 10000u);
  for (long step = 1; step <= 10000; ++step) {
    const size_t i = static_cast<size_t>(step - 1);
    ASSERT_EQ(check.steps[i], step);
    ASSERT_EQ(check.data[i], step % 1000 == 0 ? -1.0 : static_cast<double>(step));
    ASSERT_EQ(check.output[i], static_cast<float>(step) / 2);
    ASSERT_EQ(check.resets[i], step % 7 == 0);
  }
  const std::vector<std::pair<long, std::string>> found = threaded.take();
  ASSERT_EQ(found.size(), 10u);
  EXPECT_EQ(found.front(), (std::pair<long, std::string>{1000, "negative at 1000"}));
  EXPECT_EQ(found.back(), (std::pair<long, std::string>{10000, "negative at 10000"}));
  // Findings are handed over once: the first take leaves nothing for a second.
  EXPECT_TRUE(threaded.take().empty());
}

TEST_F(CheckBehind, ADrainedCheckGoesOnWhereTheStepsGoOn) {
  ThreadedCheck threaded(check, data, output);
  check.threaded = &threaded;
  run(threaded, 1, 10);
  threaded.drain();
  EXPECT_EQ(check.steps.size(), 10u);
  run(threaded, 11, 5000);
  threaded.drain();
  ASSERT_EQ(check.steps.size(), 5000u);
  // Index 10 follows the ten steps from before the first drain, so 11 there shows that none was
  // lost or repeated.
  EXPECT_EQ(check.steps[10], 11);
  EXPECT_EQ(check.steps.back(), 5000);
}

TEST_F(CheckBehind, AFailureOfTheCheckComesBackAtTheDrainAndEndsTheChecking) {
  ThreadedCheck threaded(check, data, output);
  check.threaded = &threaded;
  check.failAt = 3;
  // This stands outside EXPECT_THROW: the steps after the failure must neither throw nor wait for
  // a check that has ended.
  run(threaded, 1, 9000);
  EXPECT_THROW(threaded.drain(), std::invalid_argument);
  EXPECT_EQ(check.steps, (std::vector<long>{1, 2}));
}

}  // namespace
