// Accuracy warnings worded for the user, with the output element named as
// the CSV output names it.
#include "sim/profiles/accuracy_report.h"

#include <stdexcept>

#include "sim/number_text.h"

namespace plenvask::sim {

namespace {

constexpr long TOLD = 3;  // differences told one by one

}  // namespace

AccuracyReport::AccuracyReport(const AccuracySetup& setup, const OutputShape& output,
                               std::string turnOff, WarningSink warn)
    : check_(setup), output_(output), turnOff_(std::move(turnOff)), warn_(std::move(warn)) {}

void AccuracyReport::step(long step, const PortSignal& data, bool reset, const PortSignal& output) {
  findings_.clear();
  check_.step(data, reset, output, findings_);
  for (const AccuracyFinding& finding : findings_) {
    if (++found_ > TOLD) continue;
    const int32_t dtype = output_.dataType;
    warn_(step, "output " + outputElementName(output_.dims, finding.element) + " is " +
                    formatElement(dtype, finding.block) + " where an accurate computation gives " +
                    formatElement(dtype, finding.reference) +
                    ": the block's one-pass sums cancelled because the data's mean is large "
                    "against its spread (see \"Large offsets\" in the README; " +
                    turnOff_ + " turns this check off)");
  }
}

void AccuracyReport::finish() {
  if (found_ > TOLD)
    warn_(0, "the accuracy check found " + std::to_string(found_ - TOLD) + " more channel" +
                 (found_ - TOLD == 1 ? "" : "s") +
                 " whose output differs from the accurate reference");
}

std::vector<double> AccuracyReport::state() const {
  std::vector<double> state = {static_cast<double>(found_)};
  const std::vector<double> check = check_.state();
  state.insert(state.end(), check.begin(), check.end());
  return state;
}

void AccuracyReport::restore(const std::vector<double>& state) {
  if (state.empty() || !(state[0] >= 0.0 && state[0] <= 0x1p53))
    throw std::invalid_argument("the accuracy check's saved state is not its own");
  check_.restore(state.data() + 1, state.size() - 1);
  found_ = static_cast<long>(state[0]);
}

}  // namespace plenvask::sim
