// What a host relies on, end to end through the loaded plug-in: two block
// instances share nothing, and a refused proposal leaves a block usable.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "plenvask/frame_data.h"
#include "plenvask/host_constants.h"
#include "sim/base/number_text.h"
#include "sim/engine/plugin_library.h"
#include "sim/engine/simulation.h"

namespace {

using plenvask::kit::BlockHost;
using plenvask::kit::CallOutcome;
using plenvask::kit::Dims;
using plenvask::sim::PluginLibrary;
using plenvask::sim::Simulation;
using plenvask::sim::SimulationSetup;

// Sets both the length of every feed and the number of steps run, so indexing a feed by step stays
// in range.
constexpr int STEPS = 40;

// Loaded on first use and then shared, so both instances of a pair run through the same loaded
// module. State that the module kept outside its instances would therefore show up as changed
// outputs.
const PluginLibrary& plugin() {
  static const PluginLibrary library(MELQUARVENT_MODULE_PATH);
  return library;
}

// One block's configuration and the data it is fed, step by step.
struct Feed {
  SimulationSetup setup;
  std::vector<std::vector<double>> data;  // parts of each step (pairs when complex)
  std::vector<double> reset;              // the reset input of each step
};

// The values depend only on the arguments, because the generator is seeded here; a feed can thus
// be run twice and its outputs compared exactly. With resetEvery at 0 the reset input stays 0.
Feed makeFeed(std::vector<double> params, Dims dims, bool frames, bool complex, int32_t dataType,
              unsigned seed, int resetEvery = 0) {
  Feed feed;
  feed.setup.params = std::move(params);
  feed.setup.dataDims = std::move(dims);
  feed.setup.frames = frames;
  feed.setup.complex = complex;
  feed.setup.dataType = dataType;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-40, 40);
  // A complex element takes two values, so a complex 4 by 2 matrix gets 16 parts per step.
  const size_t parts = static_cast<size_t>(feed.setup.dataDims.width) * (complex ? 2 : 1);
  for (int s = 0; s < STEPS; ++s) {
    std::vector<double> step(parts);
    for (double& part : step) part = value(random) / 4.0;  // exact in single precision too
    feed.data.push_back(std::move(step));
    // The reset falls on the last step of each group: with resetEvery 7 it is first raised at s =
    // 6, the seventh step, after the block has gathered some state to lose.
    feed.reset.push_back(resetEvery > 0 && s % resetEvery == resetEvery - 1 ? 1.0 : 0.0);
  }
  return feed;
}

// Both flags are needed, since the block ignores the reset flag when it is not running and then
// has one input port only.
bool hasResetInput(const Feed& feed) {
  return feed.setup.params[1] != 0.0 && feed.setup.params[2] != 0.0;
}

// The host's simulation objects, ready to step.
std::unique_ptr<Simulation> prepared(const Feed& feed) {
  // The callback drops whatever it is given; the tests look only at the lines that the steps
  // return.
  auto simulation = std::make_unique<Simulation>(plugin().entry(), plugin().name(), feed.setup,
                                                 [](long, const std::string&) {});
  simulation->initialise();
  simulation->propagate();
  simulation->declareWork();
  simulation->start();
  return simulation;
}

// Gives the reference outputs, one line of text per step, which the tests compare with other ways
// of driving the block.
std::vector<std::string> runAlone(const Feed& feed) {
  std::unique_ptr<Simulation> simulation = prepared(feed);
  std::vector<std::string> lines;
  for (int s = 0; s < STEPS; ++s) lines.push_back(simulation->step(feed.data[s], feed.reset[s]));
  simulation->finish();
  return lines;
}

struct PairCase {
  const char* name;
  Feed first, second;
};

// The pairs differ in what could leak between instances: shape, data type, complexity, the reset
// port and running mode. The pair with one configuration and different data matters because its
// work vectors have the same layout, so mixed-up memory would cause no error, only wrong numbers.
std::vector<PairCase> pairCases() {
  const Feed runningStdWithReset =
      makeFeed({1, 1, 1}, Dims::vector(3), false, false, DTYPE_DOUBLE, 1, 7);
  const Feed runningVariance = makeFeed({0, 1, 0}, Dims::vector(3), false, false, DTYPE_DOUBLE, 2);
  const Feed frameComplexSingle =
      makeFeed({0, 1, 0}, Dims::matrix(4, 2), true, true, DTYPE_SINGLE, 3);
  const Feed nonRunningMatrix =
      makeFeed({0, 0, 0}, Dims::matrix(3, 2), false, false, DTYPE_DOUBLE, 4);
  return {
      {"runningWithResetBesideFrameComplexSingle", runningStdWithReset, frameComplexSingle},
      {"sameShapeWithAndWithoutReset", runningStdWithReset, runningVariance},
      {"sameConfigurationOtherData", runningVariance,
       makeFeed({0, 1, 0}, Dims::vector(3), false, false, DTYPE_DOUBLE, 5)},
      {"frameBesideNonRunningMatrix", frameComplexSingle, nonRunningMatrix},
  };
}

// GoogleTest finds this overload by its name and argument type and prints the case's name in place
// of its raw bytes.
void PrintTo(const PairCase& c, std::ostream* os) {
  *os << c.name;
}

class TwoInstances : public testing::TestWithParam<PairCase> {};

// Every call of the two instances alternates, from the initialisation call
// to the last step; each must give what it gives when it runs alone.
TEST_P(TwoInstances, InterleavedGiveTheOutputsOfSeparateRuns) {
  // Both references are complete, finish included, before either interleaved instance is made.
  const PairCase& c = GetParam();
  const std::vector<std::string> firstAlone = runAlone(c.first);
  const std::vector<std::string> secondAlone = runAlone(c.second);

  Simulation first(plugin().entry(), plugin().name(), c.first.setup,
                   [](long, const std::string&) {});
  Simulation second(plugin().entry(), plugin().name(), c.second.setup,
                    [](long, const std::string&) {});
  first.initialise();
  second.initialise();
  first.propagate();
  second.propagate();
  first.declareWork();
  second.declareWork();
  first.start();
  second.start();
  for (int s = 0; s < STEPS; ++s) {
    // The lines are compared as text, without a tolerance, so any difference that shows in the
    // formatted numbers fails.
    EXPECT_EQ(first.step(c.first.data[s], c.first.reset[s]), firstAlone[s])
        << c.name << ": first instance, step " << s + 1;
    EXPECT_EQ(second.step(c.second.data[s], c.second.reset[s]), secondAlone[s])
        << c.name << ": second instance, step " << s + 1;
  }
  first.finish();
  second.finish();
}

INSTANTIATE_TEST_SUITE_P(Guarantees, TwoInstances, testing::ValuesIn(pairCases()),
                         [](const testing::TestParamInfo<PairCase>& test) {
                           return test.param.name;
                         });

// A host driven call by call: the order of the simulation host, with room
// for a refused proposal before the attributes are settled.
class Host {
 public:
  // Only the first three parameters are passed on, and they are set before the initialisation
  // call.
  explicit Host(const Feed& feed) : feed_(feed), host_(plugin().entry()) {
    host_.setParamValues({feed.setup.params[0], feed.setup.params[1], feed.setup.params[2]});
  }

  BlockHost& kit() { return host_; }

  // The call must store exactly message; the host reads it and clears it.
  void expectRefusal(const CallOutcome& outcome, const std::string& message) {
    // A refusal has to arrive as a stored message; an error raised out of the call counts as a
    // failure even if its text is right.
    EXPECT_FALSE(outcome.raised) << outcome.raisedText;
    EXPECT_EQ(outcome.errorMessage, message);
    host_.clearErrorMessage();
  }

  // A failed ASSERT returns from this function only, and its caller goes on. The test therefore
  // has to check for fatal failures itself once the helpers are done.
  void accept(const CallOutcome& outcome, const char* what) {
    ASSERT_FALSE(outcome.raised) << what << ": " << outcome.raisedText;
    ASSERT_FALSE(outcome.hasErrorMessage) << what << ": " << outcome.errorMessage;
  }

  void initialise() {
    const plenvask::kit::InitOutcome outcome = host_.initialise();
    ASSERT_FALSE(outcome.raised || outcome.hasErrorMessage) << outcome.raisedText;
  }

  // Proposes the feed's attributes port by port, then allocates and starts. Frame data goes before
  // dimensions because the block refuses dimensions that come first. Port 1 exists only with a
  // reset input, and its attributes do not depend on the feed: no frames, one element, double
  // precision.
  void settle() {
    const bool reset = hasResetInput(feed_);
    accept(host_.callWithValue(128, 0, feed_.setup.frames ? FRAMES_YES : FRAMES_NO), "frames");
    if (reset) accept(host_.callWithValue(128, 1, FRAMES_NO), "reset frames");
    accept(host_.callWithDims(126, 0, feed_.setup.dataDims), "dims");
    if (reset) accept(host_.callWithDims(126, 1, Dims::vector(1)), "reset dims");
    accept(host_.callWithValue(113, 0, feed_.setup.dataType), "data type");
    if (reset) accept(host_.callWithValue(113, 1, DTYPE_DOUBLE), "reset data type");
    accept(host_.callWithValue(120, 0, feed_.setup.complex ? CPLX_YES : CPLX_NO), "complexity");
    for (int32_t port = 0; port < (reset ? 2 : 1); ++port)
      accept(host_.callWithSampleTime(122, port, 1.0, 0.0), "input sample time");
    // The block may have settled its output's sample time while the inputs were given theirs; it
    // is proposed only where it is still inherited.
    if (host_.output(0).sampleTime == INHERITED_ST)
      accept(host_.callWithSampleTime(123, 0, 1.0, 0.0), "output sample time");
    accept(host_.call(101), "sample times");
    accept(host_.call(112), "parameters");
    accept(host_.call(111), "work widths");
    // The work widths call has to come before this, as it settles how much to allocate, and the
    // start call after it, as the block may then use the memory.
    host_.allocateWorkVectors();
    host_.allocateSignals();
    accept(host_.call(117), "start");
    accept(host_.call(102), "initial conditions");
  }

  // Needs settle() first, which allocates the signals. Each line joins the output elements with
  // commas, in the form that Simulation::step returns, because the two are compared as text. One
  // value is written per element, which fits a real-valued feed.
  std::vector<std::string> run() {
    std::vector<std::string> lines;
    // The signal buffers must be accessed with the element type that was settled, both when
    // filling the input and when reading the output.
    const bool single = feed_.setup.dataType == DTYPE_SINGLE;
    for (int s = 0; s < STEPS; ++s) {
      for (size_t i = 0; i < feed_.data[s].size(); ++i) {
        if (single)
          host_.inputSignal<float>(0)[i] = static_cast<float>(feed_.data[s][i]);
        else
          host_.inputSignal<double>(0)[i] = feed_.data[s][i];
      }
      if (hasResetInput(feed_)) host_.inputSignal<double>(1)[0] = feed_.reset[s];
      const CallOutcome outcome = host_.call(104);
      EXPECT_FALSE(outcome.hasErrorMessage) << "step " << s + 1 << ": " << outcome.errorMessage;
      std::string line;
      for (int32_t i = 0; i < host_.output(0).width; ++i) {
        if (i > 0) line += ',';
        line += single ? plenvask::sim::formatFloat(host_.outputSignal<float>(0)[i])
                       : plenvask::sim::formatDouble(host_.outputSignal<double>(0)[i]);
      }
      lines.push_back(line);
    }
    return lines;
  }

 private:
  // Held by reference, so the feed must outlive the host.
  const Feed& feed_;
  BlockHost host_;
};

// A proposal the block refuses, and what the host proposes again before it
// settles the attributes as usual.
struct RefusalCase {
  const char* name;
  // Runs between initialise() and settle(). It must leave the block in a state from which the
  // usual proposals are accepted.
  std::function<void(Host&)> refuseAndRepair;
};

const char* const DATA_TYPE_MESSAGE =
    "Port data types must be either single- or double-precision floating point.";

// All cases run on a feed with a reset input and three data elements, so port 1 exists. Where a
// case makes no repair, settle() itself proposes a valid value.
std::vector<RefusalCase> refusalCases() {
  return {
      {"dataInputOfAnIntegerType",
       [](Host& h) {
         h.expectRefusal(h.kit().callWithValue(113, 0, DTYPE_UINT8), DATA_TYPE_MESSAGE);
       }},
      {"outputOfAnIntegerType",
       [](Host& h) {
         h.expectRefusal(h.kit().callWithValue(114, 0, DTYPE_INT16), DATA_TYPE_MESSAGE);
       }},
      {"resetInputNotScalar",
       [](Host& h) {
         h.expectRefusal(h.kit().callWithDims(126, 1, Dims::vector(3)),
                         "Reset port must be a scalar.");
       }},
      {"complexityOfTheResetInput",
       [](Host& h) {
         h.expectRefusal(h.kit().callWithValue(120, 1, CPLX_YES),
                         "Invalid port index for running mode complex propagation.");
       }},
      {"outputDimensionsBeforeFrameData",
       [](Host& h) {
         h.expectRefusal(h.kit().callWithDims(127, 0, Dims::matrix(1, 3)),
                         "Frame data should have been propagated prior to dimension data.");
         // Once frame data is known, dimensions for the same output port are accepted, which shows
         // that the earlier refusal left nothing behind.
         h.accept(h.kit().callWithValue(128, 0, FRAMES_NO), "frames");
         h.accept(h.kit().callWithDims(127, 0, Dims::vector(3)), "output dims again");
       }},
      {"inputDimensionsNotFittingTheOutput",
       [](Host& h) {
         h.accept(h.kit().callWithValue(128, 0, FRAMES_NO), "frames");
         // A running block's output has the shape of its input, so an output of 4 rules out an
         // input of 3. Setting the output to 3 afterwards lets settle() propose the input again
         // with success.
         h.accept(h.kit().callWithDims(127, 0, Dims::vector(4)), "output dims");
         h.expectRefusal(
             h.kit().callWithDims(126, 0, Dims::vector(3)),
             "Input port dimensions are not valid based on the current output port dimensions.");
         h.accept(h.kit().callWithDims(127, 0, Dims::vector(3)), "output dims again");
       }},
      {"inheritedOutputSampleTime",
       [](Host& h) {
         h.expectRefusal(h.kit().callWithSampleTime(123, 0, INHERITED_ST, 0.0),
                         "setRates: Given output port must have a non-inherited sample time.");
       }},
      {"parameterOutOfRange",
       [](Host& h) {
         // The third parameter is out of range here. The feed's own values are put back before
         // settle() makes call 112 again, which would otherwise be refused a second time.
         h.kit().setParamValues({1.0, 1.0, 2.0});
         h.expectRefusal(h.kit().call(112), "Reset inport flag must be 0 or 1.");
         h.kit().setParamValues({1.0, 1.0, 1.0});
       }},
  };
}

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedProposal : public testing::TestWithParam<RefusalCase> {};

// The reference comes from Simulation and the tested lines from Host, so equal outputs also show
// that both drive the block alike. The reset every 6 steps makes the comparison cover state that
// is cleared and built up again.
TEST_P(RefusedProposal, LeavesTheBlockUsableForTheWholeSimulation) {
  const Feed feed = makeFeed({1, 1, 1}, Dims::vector(3), false, false, DTYPE_DOUBLE, 9, 6);
  const std::vector<std::string> clean = runAlone(feed);

  Host host(feed);
  host.initialise();
  GetParam().refuseAndRepair(host);
  host.settle();
  // Stops here if a helper failed, since run() would otherwise use signals that settle() may never
  // have allocated.
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const std::vector<std::string> lines = host.run();
  ASSERT_EQ(lines.size(), clean.size());
  for (size_t s = 0; s < lines.size(); ++s)
    EXPECT_EQ(lines[s], clean[s]) << GetParam().name << ": step " << s + 1;
}

INSTANTIATE_TEST_SUITE_P(Guarantees, RefusedProposal, testing::ValuesIn(refusalCases()),
                         [](const testing::TestParamInfo<RefusalCase>& test) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, which is why the cases are named in this style.
                           return test.param.name;
                         });

}  // namespace
