// A block session: the simulation host's calls, driven from the module.
#include "binding/block_session.h"

#include <cstring>
#include <sstream>

#include "sim/describe_json.h"
#include "sim/sim_errors.h"

namespace plenvask::binding {

// Runs in the constructor's initialiser list, before the members exist, so it is static; a
// sim::InputError becomes a LoadError and other exceptions pass unchanged.
sim::PluginLibrary BlockSession::load(const std::string& path) {
  try {
    return sim::PluginLibrary(path);
  } catch (const sim::InputError& error) {
    throw LoadError(error.what());
  }
}

BlockSession::BlockSession(const std::string& blockPath, const sim::SimulationSetup& setup,
                           bool wantReset)
    : library_(load(blockPath)),
      simulation_(library_.entry(), library_.name(), setup,
                  [this](long step, const std::string& text) {
                    // warnings_ is declared ahead of library_ and simulation_, so it is ready
                    // before the simulation can warn and is destroyed after it.
                    warnings_.push_back({step, text});
                  }) {
  simulation_.initialise();
  if (simulation_.hasResetInput() != wantReset)
    throw sim::UsageError(wantReset ? "the block has no reset input"
                                    : "the block has a reset input: a reset signal is required");
  simulation_.propagate();
  simulation_.declareWork();
  describe_ = sim::describeJson(simulation_);
  const kit::BlockHost& host = simulation_.host();
  const BlockRecord* S = host.record();
  input_ = portLayout(host.inputDims(0), S->inputPorts[0].dataType,
                      S->inputPorts[0].complexSignal == CPLX_YES);
  output_ = portLayout(host.outputDims(0), S->outputPorts[0].dataType,
                       S->outputPorts[0].complexSignal == CPLX_YES);
  if (simulation_.hasResetInput()) resetBytes_ = kit::dataTypeSize(S->inputPorts[1].dataType);
  // A constructor that throws gets no destructor call, so a failed start is ended here and not by
  // abandon().
  try {
    simulation_.start();
  } catch (...) {
    simulation_.finish(true);
    throw;
  }
}

BlockSession::~BlockSession() {
  abandon();
}

void BlockSession::abandon() {
  if (finished_) return;
  // Set before the call, here and in finish(), so that a finish that throws is not tried again by
  // the destructor.
  finished_ = true;
  try {
    simulation_.finish(true);
  } catch (...) {
  }
}

std::vector<std::string> BlockSession::codegenLines() {
  std::ostringstream record;
  simulation_.writeCodegen(record);
  std::vector<std::string> lines;
  std::istringstream text(record.str());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

void BlockSession::step(const std::byte* input, const std::byte* reset, std::byte* output) {
  copyToPort(input_, input, static_cast<std::byte*>(simulation_.dataSignal()));
  // resetBytes_ stays 0 without a reset input, and reset is then not read.
  if (resetBytes_ > 0) std::memcpy(simulation_.resetSignal(), reset, resetBytes_);
  // Counted before the block is called, so a failure in the third step leaves steps() at 3.
  ++steps_;
  try {
    simulation_.stepSignals();
  } catch (...) {
    abandon();
    throw;
  }
  // Reached after a step that succeeded; a failing one leaves the caller's output as it was.
  copyFromPort(output_, static_cast<const std::byte*>(simulation_.outputSignal()), output);
}

void BlockSession::finish() {
  if (finished_) return;
  finished_ = true;
  simulation_.finish();
}

std::vector<BlockWarningText> BlockSession::takeWarnings() {
  std::vector<BlockWarningText> taken;
  // The swap leaves warnings_ empty, so no warning is handed out twice.
  taken.swap(warnings_);
  return taken;
}

}  // namespace plenvask::binding
