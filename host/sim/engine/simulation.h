// One simulation of one block: the host's calls in the host's order, from the
// initialisation call to mdlFinish, on a record built by the host kit.
#ifndef PLENVASK_SIM_ENGINE_SIMULATION_H
#define PLENVASK_SIM_ENGINE_SIMULATION_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "plenvask/host_flags.h"
#include "plenvask/kob.h"
#include "sim/base/output_shape.h"
#include "sim/base/signal_elements.h"
#include "sim/base/warning_sink.h"
#include "sim/engine/port_proposal.h"

namespace plenvask::sim {

// The inputs as the host proposes them to the block: the data input's
// shape and type, the reset input's type, and both inputs' sample time.
struct FeedSetup {
  kit::Dims dataDims = kit::Dims::vector(1);
  bool frames = false;
  bool complex = false;
  int32_t dataType = DTYPE_DOUBLE;  // proposed for the data input
  int32_t resetType = DTYPE_DOUBLE;
  double sampleTime = 1.0;  // data input's, and the reset input's
  double offsetTime = 0.0;
};

// What the host feeds the block with.
struct SimulationSetup : FeedSetup {
  std::vector<double> params;  // each passed as a 1 x 1 real double
};

// Every call that reports a message or raises an error throws
// SimulationError with the block's text, after passing its warnings on. The
// steps below are composed of primitives, which other hosts compose in
// orders of their own: those ending in Call() make one call and return its
// outcome unchecked.
class Simulation {
 public:
  Simulation(KobEntry entry, std::string sfcnName, SimulationSetup setup, WarningSink warnings);

  // The initialisation call; checks that the block's ports can be fed.
  void initialise();
  bool hasResetInput() const;
  // Frame attributes, dimensions, data types, complexity, then sample times
  // and flag 101; checks that everything the host needs is settled.
  void propagate();
  // Flag 119: writes the code-generation record that the block wrote.
  void writeCodegen(std::ostream& out);
  // Flag 112, then the work widths (flag 111).
  void declareWork();
  // The storage (prepareStorage), then mdlStart and mdlInitializeConditions.
  void start();
  // One output call (flag 104, task 0) with the step's data parts (pairs when
  // complex; exactly the port's count, else std::invalid_argument) and reset
  // value; returns the output's line without newline.
  std::string step(const std::vector<double>& data, double reset);
  // The same call; returns the output's elements (pairs when complex), each
  // held exactly in a double, valid until the next step.
  const std::vector<double>& compute(const std::vector<double>& data, double reset);
  // The output port's dimensions, data type and complexity, once started.
  OutputShape outputShape() const;
  // mdlFinish, once; after a failure its own outcome is not looked at.
  void finish(bool afterFailure = false);

  // The primitives. The initialisation call with the host's record (the
  // sizes it returns are kept); the outputs' data types are then open.
  kit::InitOutcome initialisationCall();
  // One proposal, by its attribute's flag; dimensions go to the dimension
  // or the width method, as portFlags says.
  kit::CallOutcome propose(const PortProposal& proposal);
  // The host's defaults for what propagation left open: double for an
  // output data type, real for a complexity still inherited.
  void settleOpenDataTypes();
  void settleOpenComplexity();
  kit::CallOutcome sampleTimeCall();  // flag 101
  // Throws SimulationError unless the data input settled as proposed,
  // every further input as a scalar and every output with a width.
  void checkSettled() const;
  kit::CallOutcome parameterCheckCall();  // flag 112
  kit::CallOutcome workWidthsCall();      // flag 111
  // Throws SimulationError when a work vector's width is still open.
  void checkWorkWidths() const;
  // checkWorkWidths, then allocates work vectors and signals (ResourceError
  // when the memory is not to be had) and sets the block's first sample
  // time: the data input's.
  void prepareStorage();
  kit::CallOutcome startCall();              // flag 117
  kit::CallOutcome initialConditionsCall();  // flag 102
  // Flag 104 on what the signals hold; the step count goes on.
  kit::CallOutcome outputCall();
  // Flag 107; finish() does nothing after it.
  kit::CallOutcome finishCall();

  // For hosts that move the signals themselves: the storage start() gave the
  // data input, the reset input (null without one) and the output, in the
  // ports' types, pairs when complex; and one output call on what they hold.
  void* dataSignal() const { return dataInput_.data; }
  void* resetSignal() const { return resetInput_.data; }
  const void* outputSignal() const { return output_.data; }
  const PortSignal& dataPort() const { return dataInput_; }
  const PortSignal& resetPort() const { return resetInput_; }  // data null without one
  const PortSignal& outputPort() const { return output_; }
  // One output call on what the signals hold; the step count goes on.
  void stepSignals();
  // The output calls of a run of steps, made through one method run of the
  // host (kit::CallRun): what many steps cost the block, and little more.
  // Each step is checked as stepSignals checks it.
  class OutputRun {
   public:
    explicit OutputRun(Simulation& simulation)
        : simulation_(simulation), run_(simulation.host_, FLAG_OUTPUTS, 0) {}
    // Runs body(), which makes the steps with step(); false when a step's
    // call raised, which raised() then reports.
    template <class Body>
    bool loop(Body& body) {
      return run_.loop(body);
    }
    // One output call on what the signals hold; the step count goes on. Its
    // warnings go to the sink with the step; a text in errorMessage throws
    // SimulationError.
    void step() {
      ++simulation_.stepCount_;
      run_.call();
      if (run_.told()) simulation_.check(run_.outcome(false), simulation_.stepCount_);
    }
    // After loop() returned false: passes the step's warnings on and throws
    // SimulationError with the raised text.
    [[noreturn]] void raised();

   private:
    Simulation& simulation_;
    kit::BlockHost::MethodRun run_;
  };
  long steps() const { return stepCount_; }
  // Before the first step of a run that continues a saved one: its steps.
  void continueFrom(long steps) { stepCount_ = steps; }

  kit::BlockHost& host() { return host_; }
  const kit::BlockHost& host() const { return host_; }
  const std::vector<double>& sizes() const { return sizes_; }

 private:
  static constexpr int32_t DATA_PORT = 0, RESET_PORT = 1, OUTPUT_PORT = 0;

  void check(const kit::CallOutcome& outcome, long step = 0);
  void proposeSampleTimes();
  void allocateStorage();
  size_t storageBytes() const;

  kit::BlockHost host_;
  SimulationSetup setup_;
  WarningSink warnings_;
  std::vector<double> sizes_;
  // The ports' signals as allocated: what the steps write and read, whatever
  // the block changes in the port records afterwards.
  PortSignal dataInput_, resetInput_, output_;
  std::vector<double> outputValues_;
  long stepCount_ = 0;
  bool finished_ = false;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_ENGINE_SIMULATION_H
