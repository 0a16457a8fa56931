// The simulation host calls a plug-in in the host's order, feeds and reads
// its ports, and ends at the first message with the block's own text.
#include "sim/engine/simulation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kit/call_watch.h"
#include "plenvask/block_record.h"
#include "plenvask/frame_data.h"
#include "plenvask/kob.h"
#include "plenvask/qy.h"
#include "sim/base/errors.h"

namespace {

using plenvask::sim::SimulationError;

// What the stand-in block does; reset before each test.
struct FakeBlock {
  // The block asks for this many input ports when it initialises. With 2, port 0 carries the data
  // and port 1 the reset value; with 1, computeOutputs takes the reset value as 0.
  int32_t inputPorts = 2;
  // The flags the host sends in these tests start at 101, so the default 0 refuses nothing.
  int32_t refuseAtFlag = 0;  // store a message at this flag
  bool raiseAtInit = false;
  // These step numbers count from 1, because computeOutputs increments the counter before it
  // compares. The default 0 therefore matches no step.
  long warnAtStep = 0;
  long raiseAtStep = 0;
  long refuseAtStep = 0;
  // Counts the output calls of every simulation made within one test, since they share this one
  // object.
  long step = 0;
  std::vector<std::string> calls;
} fake;

const char* refusalText() {
  // The record keeps only the pointer to the message, so the text must outlive this call. A static
  // string does that, until the next refusal overwrites it.
  static std::string text;
  text = "refused at flag " + std::to_string(fake.refuseAtFlag);
  return text.c_str();
}

// Fills in the record during the block's first call. The call is logged before a requested raise,
// and the raise comes before the record is touched.
void initialise(ArrayHandle leftArgs[], const ArrayHandle rightArgs[]) {
  fake.calls.push_back("init");
  if (fake.raiseAtInit) kobErrMsgTxt("init failed");
  // The record's address arrives as a number in a double matrix, so it goes through an integer
  // before it can be a pointer again.
  auto* S = reinterpret_cast<BlockRecord*>(static_cast<uintptr_t>(qyGetPr(rightArgs[1])[0]));
  S->hostSetNumInputPorts(S->hostSetNumInputPortsCtx, fake.inputPorts);
  S->hostSetNumOutputPorts(S->hostSetNumOutputPortsCtx, 1);
  S->sizes.numSampleTimes = PORT_BASED_SAMPLE_TIMES;
  // The flag is added with OR so that bits already set in the record stay set.
  S->sizes.portFlags |= PORT_FLAG_DIMS_METHODS;
  leftArgs[0] = qyCreateDoubleMatrix(38, 1, 0);
}

// Output: twice each input element plus the reset value.
void computeOutputs(BlockRecord* S) {
  // Incrementing first gives the first output call the number 1, so warnAtStep = 2 means the
  // second call.
  ++fake.step;
  const auto* in = static_cast<const double*>(S->inputPorts[0].signal);
  const double reset =
      S->sizes.numInputPorts > 1 ? static_cast<const double*>(S->inputPorts[1].signal)[0] : 0.0;
  auto* out = static_cast<double*>(S->outputPorts[0].signal);
  // The loop runs over the output's width but reads the data input too, which relies on method
  // giving both the same dimensions. For the input {-3, 0.25} and the reset value 10 it writes {4,
  // 10.5}.
  for (int32_t i = 0; i < S->outputPorts[0].width; ++i) out[i] = 2.0 * in[i] + reset;
  if (fake.step == fake.warnAtStep) kobWarnMsgTxt("half way");
  if (fake.step == fake.refuseAtStep) S->rootRecord->errorMessage = "refused a step";
  // The raise stands last, so when one step both warns and raises, the warning has already gone
  // out and the outputs are written.
  if (fake.step == fake.raiseAtStep) {
    char text[32];
    std::snprintf(text, sizeof text, "raised at step %ld", fake.step);
    kobErrMsgTxt(text);
  }
}

// Answers a host call by accepting whatever is proposed: the port comes from the record's call
// argument and the proposed value from the service table. Flags without a case, such as 128 or
// 117, change nothing.
void method(BlockRecord* S, int32_t flag) {
  const int32_t port = S->sizes.callArg;
  HostServiceTable* services = S->services;
  switch (flag) {
    case 126:
      services->hostSetInputDims(S, port, services->portDimsArg);
      // The output takes its dimensions from the data input alone. The reset port's dimensions
      // must not reach it, or a 1 x 2 input would end with an output of width 1.
      if (port == 0) services->hostSetOutputDims(S, 0, services->portDimsArg);
      break;
    case 113:
      S->inputPorts[port].dataType = services->portValueArg;
      break;
    case 120:
      S->inputPorts[port].complexSignal = services->portValueArg;
      break;
    case 122:
      S->inputPorts[port].sampleTime = services->portSampleTimeArg;
      break;
    case 123:
      S->outputPorts[port].sampleTime = services->portSampleTimeArg;
      break;
    case 111:
      // The work vector is described only if the host grants the request. Its data pointer is left
      // null here, as the host supplies the storage later.
      if (S->hostSetNumWorkVectors(S, 1) != 0) S->workVectors[0] = {1, 0, 0, nullptr, "State", {}};
      break;
    case 104:
      computeOutputs(S);
      break;
    default:
      break;
  }
}

// Tells the two kinds of call apart by the left argument count: zero or more is the
// initialisation, negative is a method call. In a method call the second left argument is itself
// the record's pointer, and the flag is a double in the fourth right argument.
void fakeEntry(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t,
               const ArrayHandle rightArgs[]) {
  if (numLeftArgs >= 0) return initialise(leftArgs, rightArgs);
  auto* S = reinterpret_cast<BlockRecord*>(leftArgs[1]);
  const auto flag = static_cast<int32_t>(qyGetPr(rightArgs[3])[0]);
  // Calls made for one port are logged with that port, as in "128:1", and the others by the flag
  // alone, as in "104". The order test compares these strings exactly.
  const bool portCall = flag >= 113 && flag != 117 && flag != 119;
  fake.calls.push_back(std::to_string(flag) +
                       (portCall ? ":" + std::to_string(S->sizes.callArg) : ""));
  // A refused call is already in the log at this point, so it can be checked as the last one.
  // Returning before method leaves the proposed value unstored.
  if (flag == fake.refuseAtFlag) {
    S->rootRecord->errorMessage = refusalText();
    return;
  }
  method(S, flag);
}

class SimulationHost : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so resetting the global here keeps one test's
  // settings and call log out of the next.
  SimulationHost() { fake = FakeBlock{}; }

  // Builds a simulation with a 1 x 2 data input and a sample time of 0.5. Its warning callback
  // holds this fixture's address, so the simulation must not outlive the fixture; the tests keep
  // it as a local.
  plenvask::sim::Simulation make() {
    plenvask::sim::SimulationSetup setup;
    setup.params = {0.0, 1.0, 1.0};
    setup.dataDims = plenvask::kit::Dims::matrix(1, 2);
    setup.sampleTime = 0.5;
    return plenvask::sim::Simulation(
        fakeEntry, "fake", setup,
        [this](long step, const std::string& text) { warnings.emplace_back(step, text); });
  }

  // The whole run: two steps with the reset value 10 at the second.
  std::vector<std::string> runAll(plenvask::sim::Simulation& simulation) {
    // The phases must run in this order, and the list in the order test pins down the block calls
    // they make. An error in a phase leaves at once by exception, so the later phases are skipped.
    std::vector<std::string> lines;
    simulation.initialise();
    simulation.propagate();
    simulation.declareWork();
    simulation.start();
    // Gives "2,5", which is 2 * 1 + 0 and 2 * 2.5 + 0.
    lines.push_back(simulation.step({1.0, 2.5}, 0.0));
    // Gives "4,10.5", which is 2 * -3 + 10 and 2 * 0.25 + 10.
    lines.push_back(simulation.step({-3.0, 0.25}, 10.0));
    simulation.finish();
    return lines;
  }

  std::vector<std::pair<long, std::string>> warnings;
};

TEST_F(SimulationHost, CallsTheBlockInTheHostsOrder) {
  plenvask::sim::Simulation simulation = make();
  EXPECT_EQ(runAll(simulation), (std::vector<std::string>{"2,5", "4,10.5"}));
  // Flag 120 is sent for the data input alone. The two 104 entries are the two steps, and 107
  // comes from finish.
  EXPECT_EQ(fake.calls,
            (std::vector<std::string>{"init", "128:0", "128:1", "126:0", "126:1", "113:0", "113:1",
                                      "120:0", "122:0", "122:1", "123:0", "101", "112", "111",
                                      "117", "102", "104", "104", "107"}));
}

TEST_F(SimulationHost, GivesOpenOutputsTheDefaultTypeAndTheBlockTheDataInputsRate) {
  plenvask::sim::Simulation simulation = make();
  runAll(simulation);
  const BlockRecord* S = simulation.host().record();
  // The block writes no type or complexity to its output port, so both values checked here come
  // from the host.
  EXPECT_EQ(S->outputPorts[0].dataType, DTYPE_DOUBLE);
  EXPECT_EQ(S->outputPorts[0].complexSignal, CPLX_NO);
  // The block declares port-based sample times, and 0.5 is the rate that make gives the data
  // input.
  EXPECT_EQ(S->sampleTimes[0], 0.5);
  EXPECT_EQ(S->workVectors[0].width, 1);
  EXPECT_NE(S->workVectors[0].data, nullptr);
}

TEST_F(SimulationHost, PassesWarningsOnWithTheirStep) {
  fake.warnAtStep = 2;
  plenvask::sim::Simulation simulation = make();
  runAll(simulation);
  EXPECT_EQ(warnings, (std::vector<std::pair<long, std::string>>{{2, "half way"}}));
}

TEST_F(SimulationHost, InitialisationErrorEndsTheRunWithItsText) {
  fake.raiseAtInit = true;
  plenvask::sim::Simulation simulation = make();
  try {
    simulation.initialise();
    FAIL() << "no error";
  } catch (const SimulationError& error) {
    // An error raised during initialisation is passed on as the bare text, without a flag or
    // method name in front.
    EXPECT_STREQ(error.what(), "init failed");
  }
}

// A flag the block refuses, and the host's text: the block's own, with the
// flag and its method named where the block left the method's slot empty
// (this stand-in block fills none; flags 101, 104 and 107 have no slot).
struct RefusalCase {
  int32_t flag;
  const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the flag in a failure
// instead of the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.flag;
}

// Deriving from SimulationHost keeps its reset of the block and its helpers; WithParamInterface
// adds the parameter without a second testing::Test base.
class SimulationRefusal : public SimulationHost, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SimulationRefusal, EndsAtTheFirstMessageWithItsText) {
  const int32_t flag = GetParam().flag;
  fake.refuseAtFlag = flag;
  plenvask::sim::Simulation simulation = make();
  try {
    runAll(simulation);
    FAIL() << "no error at flag " << flag;
  } catch (const SimulationError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().text);
  }
  // An empty log has no last entry to read, so this has to stop the test before back() is called.
  ASSERT_FALSE(fake.calls.empty());
  // Flags have three digits, so the prefix drops the port: "128:0" becomes "128".
  EXPECT_EQ(fake.calls.back().substr(0, 3), std::to_string(flag))
      << "a call followed the refusal at flag " << flag;
}

// Each distinct flag in the order test's list has one case here, so a flag added to the host's
// order needs a case as well.
INSTANTIATE_TEST_SUITE_P(
    Flags, SimulationRefusal,
    testing::Values(
        RefusalCase{128,
                    "the block refused flag 128 (mdlSetInputPortFrameData), whose slot it left "
                    "empty: refused at flag 128"},
        RefusalCase{126,
                    "the block refused flag 126 (mdlSetInputPortDimensionInfo), whose slot it "
                    "left empty: refused at flag 126"},
        RefusalCase{113,
                    "the block refused flag 113 (mdlSetInputPortDataType), whose slot it left "
                    "empty: refused at flag 113"},
        RefusalCase{120,
                    "the block refused flag 120 (mdlSetInputPortComplexSignal), whose slot it "
                    "left empty: refused at flag 120"},
        RefusalCase{122,
                    "the block refused flag 122 (mdlSetInputPortSampleTime), whose slot it left "
                    "empty: refused at flag 122"},
        RefusalCase{123,
                    "the block refused flag 123 (mdlSetOutputPortSampleTime), whose slot it left "
                    "empty: refused at flag 123"},
        RefusalCase{101, "refused at flag 101"},
        RefusalCase{112,
                    "the block refused flag 112 (mdlCheckParameters), whose slot it left empty: "
                    "refused at flag 112"},
        RefusalCase{111,
                    "the block refused flag 111 (mdlSetWorkWidths), whose slot it left empty: "
                    "refused at flag 111"},
        RefusalCase{117,
                    "the block refused flag 117 (mdlStart), whose slot it left empty: refused at "
                    "flag 117"},
        RefusalCase{102,
                    "the block refused flag 102 (mdlInitializeConditions), whose slot it left "
                    "empty: refused at flag 102"},
        RefusalCase{104, "refused at flag 104"}, RefusalCase{107, "refused at flag 107"}),
    [](const testing::TestParamInfo<RefusalCase>& tested) {
      return "flag" + std::to_string(tested.param.flag);
    });

TEST_F(SimulationHost, TakesAStepOfExactlyThePortsParts) {
  plenvask::sim::Simulation simulation = make();
  simulation.initialise();
  simulation.propagate();
  simulation.declareWork();
  simulation.start();
  // The data input is 1 x 2, real.
  EXPECT_THROW(simulation.compute({1.0}, 0.0), std::invalid_argument);
  EXPECT_THROW(simulation.compute({1.0, 2.0, 3.0}, 0.0), std::invalid_argument);
  // A valid step after the two refused ones shows that they did no harm: 2 * 1 + 0.5 and 2 * 2 +
  // 0.5.
  EXPECT_EQ(simulation.compute({1.0, 2.0}, 0.5), (std::vector<double>{2.5, 4.5}));
}

// What the engine's primitives settle in an order of another host's: the
// rates first, the frame attributes last.
TEST_F(SimulationHost, PrimitivesSettleInAnotherOrderWhatPropagationSettles) {
  using enum plenvask::sim::PortAttribute;
  // Both simulations drive the same global block, which is harmless here because neither takes a
  // step and each has its own record to compare.
  plenvask::sim::Simulation forward = make();
  forward.initialise();
  forward.propagate();
  plenvask::sim::Simulation backward = make();
  backward.initialise();
  for (const plenvask::sim::PortProposal& proposal : std::vector<plenvask::sim::PortProposal>{
           {.attribute = SampleTime, .output = true, .sampleTime = 0.5},
           {.attribute = SampleTime, .port = 1, .sampleTime = 0.5},
           {.attribute = SampleTime, .sampleTime = 0.5},
           {.attribute = Complexity, .value = CPLX_NO},
           {.attribute = DataType, .port = 1, .value = DTYPE_DOUBLE},
           {.attribute = DataType, .value = DTYPE_DOUBLE},
           {.attribute = Dims, .port = 1, .dims = plenvask::kit::Dims::vector(1)},
           {.attribute = Dims, .dims = plenvask::kit::Dims::matrix(1, 2)},
           {.attribute = FrameData, .port = 1, .value = FRAMES_NO},
           {.attribute = FrameData, .value = FRAMES_NO}})
    ASSERT_FALSE(backward.propose(proposal).hasErrorMessage);
  // No proposal above names the output's data type or complexity, so they are still open and these
  // two calls settle them. The check comes last, once everything has been proposed or given a
  // default.
  backward.settleOpenDataTypes();
  backward.settleOpenComplexity();
  ASSERT_FALSE(backward.sampleTimeCall().hasErrorMessage);
  backward.checkSettled();
  for (const plenvask::sim::Simulation* settled : {&forward, &backward}) {
    const BlockRecord* S = settled->host().record();
    // The output's dimensions were not proposed either: the block copied them from the data input
    // when it accepted them.
    EXPECT_EQ(settled->host().outputDims(0), plenvask::kit::Dims::matrix(1, 2));
    EXPECT_EQ(S->outputPorts[0].dataType, DTYPE_DOUBLE);
    EXPECT_EQ(S->outputPorts[0].complexSignal, CPLX_NO);
    EXPECT_EQ(S->outputPorts[0].sampleTime, 0.5);
    EXPECT_EQ(S->inputPorts[1].width, 1);
  }
}

// Counts the calls it is told of.
struct CountingWatch : plenvask::kit::CallWatch {
  // Calls and returns are counted apart, so a call without its matching return would show.
  int calls = 0, returns = 0;
  void before(double) noexcept override { ++calls; }
  void after(double) noexcept override { ++returns; }
};

TEST_F(SimulationHost, APrimitiveHandsARefusalBackAndAHostThatGoesOnClearsIt) {
  fake.refuseAtFlag = 113;
  plenvask::sim::Simulation simulation = make();
  // With this set, the text must survive in the returned outcome while the record's message is
  // null again. The later call can then succeed.
  simulation.host().setClearsErrorMessage(true);
  simulation.initialise();
  const plenvask::kit::CallOutcome refused =
      simulation.propose({.attribute = plenvask::sim::PortAttribute::DataType, .value = 9});
  EXPECT_EQ(refused.errorMessage, "refused at flag 113");
  EXPECT_EQ(simulation.host().record()->errorMessage, nullptr);
  EXPECT_FALSE(simulation.sampleTimeCall().hasErrorMessage);
}

TEST_F(SimulationHost, ATightLoopOfStepsTellsTheWatchOfEachCall) {
  plenvask::sim::Simulation simulation = make();
  simulation.initialise();
  simulation.propagate();
  simulation.declareWork();
  simulation.start();
  CountingWatch watch;
  // The watch is set after start, so the count holds the five output calls and none of the earlier
  // ones.
  simulation.host().setCallWatch(&watch);
  fake.warnAtStep = 3;
  const plenvask::kit::CallOutcome outcome = simulation.host().callRepeatedly(104, 0, 5);
  EXPECT_EQ(fake.step, 5);
  EXPECT_EQ(watch.calls, 5);
  EXPECT_EQ(watch.returns, 5);
  EXPECT_FALSE(outcome.raised);
  EXPECT_EQ(outcome.warnings, std::vector<std::string>{"half way"});
  // The watch was declared after the simulation and is destroyed first, so the host must let go of
  // its address here.
  simulation.host().setCallWatch(nullptr);
}

// Steps through one output run, as a host's step loop makes them, until
// steps are done or one throws.
long runSteps(plenvask::sim::Simulation& simulation, long steps) {
  // The limit is a total, not a number of further steps: a simulation that already made 2 steps
  // makes 2 more for runSteps(simulation, 4).
  plenvask::sim::Simulation::OutputRun run(simulation);
  auto loop = [&simulation, &run, steps] {
    while (simulation.steps() < steps) run.step();
  };
  // A false result means that a step ended the loop early. raised() then reports it, which the
  // EndedRun tests see as a SimulationError.
  if (!run.loop(loop)) run.raised();
  return simulation.steps();
}

TEST_F(SimulationHost, ARunOfStepsPassesEachWarningOnWithItsStep) {
  plenvask::sim::Simulation simulation = make();
  simulation.initialise();
  simulation.propagate();
  simulation.declareWork();
  simulation.start();
  fake.warnAtStep = 3;
  EXPECT_EQ(runSteps(simulation, 5), 5);
  EXPECT_EQ(fake.step, 5);
  EXPECT_EQ(warnings, (std::vector<std::pair<long, std::string>>{{3, "half way"}}));
}

struct EndedRunCase {
  const char* name;
  // Each case sets one of the two and leaves the other 0, which matches no step.
  long raiseAtStep, refuseAtStep;
  const char* text;
};

class EndedRun : public SimulationHost, public testing::WithParamInterface<EndedRunCase> {};

TEST_P(EndedRun, EndsAtTheStepWithTheBlocksTextAfterItsWarnings) {
  const EndedRunCase& c = GetParam();
  plenvask::sim::Simulation simulation = make();
  simulation.initialise();
  simulation.propagate();
  simulation.declareWork();
  simulation.start();
  fake.warnAtStep = 2;
  fake.raiseAtStep = c.raiseAtStep;
  fake.refuseAtStep = c.refuseAtStep;
  try {
    runSteps(simulation, 5);
    ADD_FAILURE() << "the run did not end";
  } catch (const SimulationError& error) {
    EXPECT_STREQ(error.what(), c.text);
  }
  // The step that ended the run is counted, so the total is 2 and not 1.
  EXPECT_EQ(simulation.steps(), 2);
  EXPECT_EQ(warnings, (std::vector<std::pair<long, std::string>>{{2, "half way"}}));
  // The call ended, the host goes on: later calls are made as before.
  simulation.host().clearErrorMessage();
  fake.raiseAtStep = fake.refuseAtStep = 0;
  // The total of 4 is reached by two more steps. The block's own counter goes on to 3 and 4, past
  // the warning at 2.
  EXPECT_EQ(runSteps(simulation, 4), 4);
}

INSTANTIATE_TEST_SUITE_P(Steps, EndedRun,
                         testing::Values(EndedRunCase{"Raised", 2, 0, "raised at step 2"},
                                         EndedRunCase{"Refused", 0, 2, "refused a step"}),
                         [](const testing::TestParamInfo<EndedRunCase>& p) {
                           return p.param.name;
                         });

TEST_F(SimulationHost, ATightLoopGoesOnAfterAStepThatRaised) {
  plenvask::sim::Simulation simulation = make();
  simulation.initialise();
  simulation.propagate();
  simulation.declareWork();
  simulation.start();
  fake.raiseAtStep = 2;
  // Unlike a run of steps, this loop does not stop at the raise in call 2: all four calls reach
  // the block and the outcome keeps the raised text.
  const plenvask::kit::CallOutcome outcome = simulation.host().callRepeatedly(104, 0, 4);
  EXPECT_EQ(fake.step, 4);
  EXPECT_TRUE(outcome.raised);
  EXPECT_EQ(outcome.raisedText, "raised at step 2");
}

TEST_F(SimulationHost, RefusesABlockWithMoreInputsThanItCanFeed) {
  fake.inputPorts = 3;
  plenvask::sim::Simulation simulation = make();
  EXPECT_THROW(simulation.initialise(), SimulationError);
}

}  // namespace
