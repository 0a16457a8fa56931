// One block instance driven the way a host drives it, on the simulation
// host's engine: the initialisation call, proposals of port attributes in
// any order, the work widths, start, output steps and finish. Every call of
// the entry goes through the host kit, watched by the instance's watch.
// (The simulation host's sim::Session runs a whole simulation for a front
// end; a BlockInstance is one step finer: each call is the check's to make.)
#ifndef PLENVASK_VALIDATE_BLOCK_INSTANCE_H
#define PLENVASK_VALIDATE_BLOCK_INSTANCE_H

#include <cstdint>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "sim/base/signal_elements.h"
#include "sim/engine/simulation.h"
#include "validate/block_setup.h"
#include "validate/instance_watch.h"
#include "validate/propagation_task.h"
#include "validate/settled_state.h"

namespace plenvask::validate {

// The engine's set-up for a block's parameters and signal, as the host
// gives them: every check that runs the block in the engine starts here.
sim::SimulationSetup simulationSetup(const std::vector<double>& params, const SignalSetup& signal);

// Where one output step's elements lie in a run's output bytes.
struct OutputLayout {
  size_t bytesPerStep = 0;
  int32_t dataType = DTYPE_DOUBLE;
};

// The outcome of one call of the entry.
struct Outcome {
  bool raised = false;
  std::string raisedText;
  const char* message = nullptr;  // errorMessage as the block left it (the host then clears it)
  std::string messageText;        // its text, a control character shown as '?'
  long allocations = 0;           // made inside the call
};

class BlockInstance {
 public:
  explicit BlockInstance(const BlockSetup& setup);
  BlockInstance(const BlockInstance&) = delete;
  BlockInstance& operator=(const BlockInstance&) = delete;
  ~BlockInstance();

  void setObserver(CallObserver* observer) { watch_.setObserver(observer); }
  kit::BlockHost& host() { return simulation_.host(); }
  const kit::BlockHost& host() const { return simulation_.host(); }
  BlockRecord* record() { return host().record(); }
  const BlockSetup& setup() const { return setup_; }
  PortCounts ports() const;

  // The initialisation call with the host's record; throws BlockFailure when
  // it raises, stores a message or declares no input or output port.
  void initialise();
  const std::vector<double>& sizes() const { return simulation_.sizes(); }

  // One method call by flag, with callArg; the message, if any, is cleared.
  Outcome call(int32_t flag, int32_t callArg = 0);
  // Whether the block has a method for the task (and port-based sample times
  // for a sample-time task).
  bool canPropose(const Task& task) const;
  // The task's proposal: its own value, else the signal's (inputs) or the
  // reference's (outputs; the data input's rate without reference).
  sim::PortProposal proposal(const Task& task, const SettledState* reference) const;
  Outcome propose(const Task& task, const SettledState* reference);
  // The outcome must be a plain return; throws BlockFailure naming what.
  static void require(const Outcome& outcome, const std::string& what);

  // Each proposal the block takes, required; then the host's defaults for
  // what is left open and the sample-time check (flag 101). A forward output
  // sample time is proposed only while the output still inherits.
  void settle(const std::vector<Task>& order, const SettledState* reference);
  // The two halves of settle: one proposal (a probe's outcome is kept), and
  // the defaults, flag 101 and the check that everything is settled.
  void settleOne(const Task& task, const SettledState* reference);
  void endSettling();
  // The outcomes of the probe proposals of the last settle, in order.
  const std::vector<Outcome>& probes() const { return probes_; }
  // Flags 112 and 111.
  void declareWork();
  SettledState settled() const { return captureSettled(host().record()); }
  // Allocates the work vectors and signals, sets the block's sample time to
  // the data input's, then mdlStart and mdlInitializeConditions. With
  // mayRefuse, a refusal of mdlStart is returned instead of thrown (and
  // mdlInitializeConditions is not called).
  Outcome start(bool mayRefuse = false);
  // Output step index (0-based) of the signal; its output bytes are kept.
  void step(size_t index);
  // Every step of the signal; the outputs of all, in order.
  const std::vector<uint8_t>& runSteps();
  const std::vector<uint8_t>& outputs() const { return outputs_; }
  // How output 0's steps lie in outputs().
  OutputLayout outputLayout() const;
  const std::vector<long>& stepAllocations() const { return stepAllocations_; }
  // Mean nanoseconds of one output call through the entry, over at least
  // minSeconds; the step's inputs stay as the last step left them.
  double timeSteps(double minSeconds, long& calls);
  // Flag 107; throws BlockFailure when it raises.
  void finish();
  // The host's blocks the block must never free: signals and work vectors.
  // start() marks them for the allocator, until the instance ends.
  std::vector<const void*> hostBlocks() const;

 private:
  Outcome outcomeOf(const kit::CallOutcome& call) const;
  void writeInputs(size_t index);
  void unprotect();

  BlockSetup setup_;
  sim::Simulation simulation_;
  InstanceWatch watch_;
  // The ports' signals as start() allocated them.
  std::vector<sim::PortSignal> inputSignals_;
  sim::PortSignal outputSignal_;
  std::vector<uint8_t> outputs_;
  std::vector<long> stepAllocations_;
  std::vector<Outcome> probes_;
  std::vector<const void*> protected_;  // host blocks marked for the allocator
};

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_BLOCK_INSTANCE_H
