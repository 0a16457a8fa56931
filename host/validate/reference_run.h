// Whole simulations of a block, and the comparison of two of them.
#ifndef PLENVASK_VALIDATE_REFERENCE_RUN_H
#define PLENVASK_VALIDATE_REFERENCE_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "validate/block_instance.h"

namespace plenvask::validate {

// What a simulation ends with: the settled attributes (work widths
// included) and the bytes of every output step.
struct RunResult {
  SettledState settled;
  std::vector<uint8_t> outputs;
  OutputLayout layout;
};

// The instance from its initialisation call through propagation in order and
// the work widths.
void prepare(BlockInstance& instance, const std::vector<Task>& order,
             const SettledState* reference);
// Starts the prepared instance, runs every step and finishes.
RunResult complete(BlockInstance& instance);
// A whole simulation in the given order (forward when empty); throws
// BlockFailure when the block refuses or fails.
RunResult runSimulation(const BlockSetup& setup, const std::vector<Task>& order = {},
                        const SettledState* reference = nullptr);

// The first way in which actual differs from expected ("output step 3,
// element 2: ..."), empty when they agree bit for bit.
std::string compareRuns(const RunResult& expected, const RunResult& actual);
// The same for the outputs alone.
std::string compareOutputs(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual,
                           const OutputLayout& layout);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_REFERENCE_RUN_H
