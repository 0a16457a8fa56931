// One block through one simulation for the Python module: the host's calls
// in the host's order, with each step's signals moved as raw bytes between
// arrays in C order and the ports' column-major storage.
#ifndef PLENVASK_BINDING_BLOCK_SESSION_H
#define PLENVASK_BINDING_BLOCK_SESSION_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/port_layout.h"
#include "sim/plugin_library.h"
#include "sim/simulation.h"

namespace plenvask::binding {

// The plug-in library could not be loaded or has no entry.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A warning the block gave, with the step (1-based) it came at; 0 outside steps.
struct BlockWarningText {
  long step = 0;
  std::string text;
};

class BlockSession {
 public:
  // Loads the plug-in, then runs the initialisation call, propagation and the
  // work declaration, takes the description, and starts the simulation.
  // Throws LoadError, sim::SimulationError (the block's text) or
  // sim::UsageError (the block's reset input is not as wantReset asks).
  BlockSession(const std::string& blockPath, const sim::SimulationSetup& setup, bool wantReset);
  BlockSession(const BlockSession&) = delete;
  BlockSession& operator=(const BlockSession&) = delete;
  // Ends the simulation if finish() was not called; its outcome is dropped.
  ~BlockSession();

  bool hasResetInput() const { return simulation_.hasResetInput(); }
  // What plenvask-sim --describe prints for the same block and input.
  const std::string& describeJson() const { return describe_; }
  // The code-generation record, one string per line.
  std::vector<std::string> codegenLines();

  const PortLayout& input() const { return input_; }
  const PortLayout& output() const { return output_; }
  size_t resetBytes() const { return resetBytes_; }

  // One step: input holds the step's elements in C order of the input's
  // shape, reset one element of the reset input's type (ignored without a
  // reset input), output receives the output's elements in C order. Throws
  // sim::SimulationError with the block's text; the simulation has then ended.
  void step(const std::byte* input, const std::byte* reset, std::byte* output);
  // mdlFinish, once; throws sim::SimulationError if the block reports one.
  void finish();
  // Ends the simulation after a failure outside the block; no outcome is looked at.
  void abandon();
  bool finished() const { return finished_; }
  // Steps made so far.
  long steps() const { return steps_; }

  // The warnings given since the last call, oldest first.
  std::vector<BlockWarningText> takeWarnings();

 private:
  static sim::PluginLibrary load(const std::string& path);

  std::vector<BlockWarningText> warnings_;
  sim::PluginLibrary library_;
  sim::Simulation simulation_;
  std::string describe_;
  PortLayout input_, output_;
  size_t resetBytes_ = 0;
  long steps_ = 0;
  bool finished_ = false;
};

}  // namespace plenvask::binding

#endif  // PLENVASK_BINDING_BLOCK_SESSION_H
