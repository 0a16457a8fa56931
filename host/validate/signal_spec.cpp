// Signals for the checks: random from a seed, or read from a signal file.
#include "validate/signal_spec.h"

#include <algorithm>
#include <random>

#include "sim/signal_file.h"

namespace plenvask::validate {

namespace {

// Fills a signal's steps from a seeded generator or from a stream through sim::SignalReader, then
// derives the resets from the number of steps.
size_t partsPerStep(const SignalSpec& spec) {
  return static_cast<size_t>(std::max(spec.dims.width, 0)) * (spec.complex ? 2 : 1);
}

void fillResets(SignalSpec& spec) {
  spec.resets.assign(spec.steps.size(), 0.0);
  // The first reset falls on the last step of the first period, so a signal shorter than one
  // period has none.
  for (size_t step = RESET_PERIOD - 1; step < spec.resets.size(); step += RESET_PERIOD)
    spec.resets[step] = 1.0;
}

}  // namespace

void fillRandomSteps(SignalSpec& spec, uint64_t seed, size_t steps) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> quarter(-40, 40);
  spec.steps.assign(steps, std::vector<double>(partsPerStep(spec)));
  // A draw of -13 becomes -3.25, exact in binary.
  for (std::vector<double>& step : spec.steps)
    for (double& part : step) part = quarter(random) / 4.0;
  fillResets(spec);
}

void readSignalSteps(SignalSpec& spec, std::istream& in, const std::string& name, size_t maxSteps) {
  sim::SignalReader reader(in, name, sim::ElementFormat{spec.complex, spec.dataType},
                           static_cast<size_t>(spec.dims.width));
  spec.steps.clear();
  // The limit is tested before reading, so no step beyond maxSteps is taken from the stream.
  while (spec.steps.size() < maxSteps) {
    std::optional<std::vector<double>> parts = reader.next();
    if (!parts) break;
    spec.steps.push_back(std::move(*parts));
  }
  fillResets(spec);
}

// Only the steps are turned round; resets stay at their step numbers.
SignalSpec reversed(const SignalSpec& spec) {
  SignalSpec other = spec;
  std::reverse(other.steps.begin(), other.steps.end());
  return other;
}

}  // namespace plenvask::validate
