// The step check told of the steps in batches sees every step as it was
// made, in order, whether the batches copy the ports or refer to where the
// run holds its steps, and whether they are checked behind the steps or
// where they fill; it hands back what it found in order.
#include "sim/run/batched_check.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "plenvask/host_constants.h"

namespace {

using plenvask::sim::BatchedCheck;
using plenvask::sim::HeldSteps;
using plenvask::sim::PortSignal;
using plenvask::sim::PortSteps;

// Records what it is shown, and finds something at every step whose data
// value is negative.
class RecordingCheck : public plenvask::sim::StepCheck {
 public:
  BatchedCheck* batches = nullptr;
  std::vector<long> steps_;
  std::vector<double> data, output;
  std::vector<bool> resets;
  long failAt = 0;
  void steps(long first, size_t count, const PortSteps& in, const uint8_t* reset,
             const PortSteps& out) override {
    for (size_t i = 0; i < count; ++i) {
      const long step = first + static_cast<long>(i);
      if (step == failAt) throw std::invalid_argument("failed");
      PortSignal stepIn = in.port, stepOut = out.port;
      stepIn.data = static_cast<unsigned char*>(in.port.data) + i * in.stepBytes;
      stepOut.data = static_cast<unsigned char*>(out.port.data) + i * out.stepBytes;
      steps_.push_back(step);
      data.push_back(stepIn.part(0));
      output.push_back(stepOut.part(1));
      resets.push_back(reset[i] != 0);
      if (stepIn.part(0) < 0) batches->keep(step, "negative at " + std::to_string(step));
    }
  }
  void finish() override {}
  std::vector<double> state() const override { return {}; }
  void restore(const std::vector<double>&) override {}
};

double dataOf(long step) {
  return step % 1000 == 0 ? -1.0 : static_cast<double>(step);
}

struct Mode {
  const char* name;
  bool held, behind;
};

class Batches : public testing::TestWithParam<Mode> {
 protected:
  double in[1] = {0.0};
  float out[2] = {0.0f, 0.0f};
  PortSignal data{in, 1, DTYPE_DOUBLE, false};
  PortSignal output{out, 2, DTYPE_SINGLE, false};
  RecordingCheck check;
  // What the run holds in its own memory, where it holds its steps: the
  // ports then hold something else.
  std::vector<double> heldData;
  std::vector<float> heldOutput;

  // Starts a run of steps first to last where the mode has it.
  void start(BatchedCheck& batches, long first, long last) {
    heldData.assign(static_cast<size_t>(last - first + 1), 0.0);
    heldOutput.assign(2 * heldData.size(), 0.0f);
    const HeldSteps held{heldData.data(), heldOutput.data(), sizeof(double), 2 * sizeof(float),
                         false};
    ASSERT_TRUE(batches.startRun(first, GetParam().held ? &held : nullptr, GetParam().behind));
  }
  // Steps first to last, each with its own values where the mode keeps them.
  void run(BatchedCheck& batches, long first, long last) {
    start(batches, first, last);
    for (long step = first; step <= last; ++step) {
      const size_t i = static_cast<size_t>(step - first);
      (GetParam().held ? heldData[i] : in[0]) = dataOf(step);
      (GetParam().held ? heldOutput[2 * i + 1] : out[1]) = static_cast<float>(step) / 2;
      if (GetParam().held) in[0] = -2.0, out[1] = -2.0f;
      batches.step(step, step % 7 == 0);
    }
  }
};

TEST_P(Batches, SeeEveryStepAsItWasMadeAndKeepTheirFindingsInOrder) {
  BatchedCheck batches(check, data, output);
  check.batches = &batches;
  run(batches, 1, 10000);
  batches.drain();
  ASSERT_EQ(check.steps_.size(), 10000u);
  for (long step = 1; step <= 10000; ++step) {
    const size_t i = static_cast<size_t>(step - 1);
    ASSERT_EQ(check.steps_[i], step);
    ASSERT_EQ(check.data[i], dataOf(step));
    ASSERT_EQ(check.output[i], static_cast<float>(step) / 2);
    ASSERT_EQ(check.resets[i], step % 7 == 0);
  }
  const std::vector<std::pair<long, std::string>> found = batches.take();
  ASSERT_EQ(found.size(), 10u);
  EXPECT_EQ(found.front(), (std::pair<long, std::string>{1000, "negative at 1000"}));
  EXPECT_EQ(found.back(), (std::pair<long, std::string>{10000, "negative at 10000"}));
  EXPECT_TRUE(batches.take().empty());
}

TEST_P(Batches, GoOnWhereTheStepsGoOnAfterADrain) {
  BatchedCheck batches(check, data, output);
  check.batches = &batches;
  run(batches, 1, 10);
  batches.drain();
  EXPECT_EQ(check.steps_.size(), 10u);
  run(batches, 11, 5000);
  batches.drain();
  ASSERT_EQ(check.steps_.size(), 5000u);
  EXPECT_EQ(check.steps_[10], 11);
  EXPECT_EQ(check.data[10], 11.0);
  EXPECT_EQ(check.steps_.back(), 5000);
}

TEST_P(Batches, AFailureOfTheCheckEndsTheCheckingAndComesBackByTheDrain) {
  BatchedCheck batches(check, data, output);
  check.batches = &batches;
  check.failAt = 3;
  // Checked where they fill, the batch's last step hands the failure back.
  EXPECT_THROW(
      {
        run(batches, 1, 9000);
        batches.drain();
      },
      std::invalid_argument);
  EXPECT_EQ(check.steps_, (std::vector<long>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Batches,
                         testing::Values(Mode{"CopiesHere", false, false},
                                         Mode{"CopiesBehind", false, true},
                                         Mode{"HeldHere", true, false},
                                         Mode{"HeldBehind", true, true}),
                         [](const testing::TestParamInfo<Mode>& p) { return p.param.name; });

TEST(BatchedCheck, LeavesWideStepsHeldNowhereToBeCheckedOnTheirPorts) {
  std::vector<double> wide(1 << 18), wideOutput(1 << 18);
  RecordingCheck check;
  BatchedCheck batches(check, {wide.data(), wide.size(), DTYPE_DOUBLE, false},
                       {wideOutput.data(), wideOutput.size(), DTYPE_DOUBLE, false});
  EXPECT_FALSE(batches.startRun(1, nullptr, false));
  const HeldSteps held{wide.data(), wideOutput.data(), 0, 0, false};
  EXPECT_TRUE(batches.startRun(1, &held, false));
}

}  // namespace
