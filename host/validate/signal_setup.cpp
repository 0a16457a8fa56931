// Signals for the checks: random from a seed, or read from a data input.
#include "validate/signal_setup.h"

#include <algorithm>
#include <random>

namespace plenvask::validate {

namespace {

// Fills a signal's steps from a seeded generator or a data source, and then sets the reset values
// to match the number of steps.
size_t partsPerStep(const SignalSetup& setup) {
  return static_cast<size_t>(std::max(setup.dims.width, 0)) * (setup.complex ? 2 : 1);
}

void fillResets(SignalSetup& setup) {
  setup.resets.assign(setup.steps.size(), 0.0);
  // With a period of 8, 20 steps get a reset at indices 7 and 15; fewer than 8 get none.
  for (size_t step = RESET_PERIOD - 1; step < setup.resets.size(); step += RESET_PERIOD)
    setup.resets[step] = 1.0;
}

}  // namespace

void fillRandomSteps(SignalSetup& setup, uint64_t seed, size_t steps) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> quarter(-40, 40);
  setup.steps.assign(steps, std::vector<double>(partsPerStep(setup)));
  for (std::vector<double>& step : setup.steps)
    for (double& part : step) part = quarter(random) / 4.0;
  fillResets(setup);
}

void readSignalSteps(SignalSetup& setup, sim::DataSource& source, size_t maxSteps) {
  setup.steps.clear();
  std::vector<double> parts;
  while (setup.steps.size() < maxSteps && source.next(parts)) setup.steps.push_back(parts);
  // Has to follow the reading, as the number of resets comes from steps.
  fillResets(setup);
}

// The resets keep their order, so they fall on the same step numbers.
SignalSetup reversed(const SignalSetup& setup) {
  SignalSetup other = setup;
  std::reverse(other.steps.begin(), other.steps.end());
  return other;
}

}  // namespace plenvask::validate
