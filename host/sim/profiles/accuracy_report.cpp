// Accuracy warnings worded for the user, with the output element named as
// the CSV output names it.
#include "sim/profiles/accuracy_report.h"

#include <stdexcept>

#include "sim/base/number_text.h"

namespace plenvask::sim {

namespace {

// Where the user reads of the causes and the ways round them.
constexpr const char* SEE =
    "see \"Accuracy\" in man plenvask-sim, or \"Large offsets\" in the "
    "README";
constexpr const char* SUBTRACT = "subtract a value near the mean before the block";
// A ratio of squared mean to variance beyond which single precision's 24
// bits cancel down to its check's 12 at one sample already.
constexpr double SINGLE_OFFSET_RATIO = 0x1p12;

}  // namespace

AccuracyReport::AccuracyReport(const AccuracySetup& setup, const OutputShape& output,
                               std::string turnOff, std::string toDouble, WarningSink warn)
    : check_(setup),
      single_(setup.single),
      toDouble_(std::move(toDouble)),
      output_(output),
      turnOff_(std::move(turnOff)),
      warn_(std::move(warn)) {}

// Each cause in its own words, with its way round: the same value in every
// sample, the digits single precision loses over many samples, or a mean
// large against the spread.
std::string AccuracyReport::cause(const AccuracyFinding& finding) const {
  if (finding.constant)
    return "every sample is the same, and the block's one-pass sums did not cancel to 0; " +
           std::string(SUBTRACT);
  if (single_ && !(finding.offset > SINGLE_OFFSET_RATIO))
    return "single precision's sums lost their digits over " + std::to_string(finding.samples) +
           " samples; run in double precision (" + toDouble_ + "), or " + SUBTRACT;
  return "the block's one-pass sums cancelled because the data's mean is large against its "
         "spread; " +
         std::string(SUBTRACT);
}

void AccuracyReport::steps(long first, size_t count, const PortSteps& data, const uint8_t* resets,
                           const PortSteps& output) {
  findings_.clear();
  check_.steps(data, resets, output, count, findings_);
  for (const AccuracyFinding& finding : findings_) {
    const long step = first + static_cast<long>(finding.step);
    if (++found_ > ACCURACY_TOLD) continue;
    const int32_t dtype = output_.dataType;
    const std::string reference = finding.constant ? "the exact answer is 0"
                                                   : "an accurate computation gives " +
                                                         formatElement(dtype, finding.reference);
    warn_(step, "output " + outputElementName(output_.dims, finding.element) + " is " +
                    formatElement(dtype, finding.block) + " where " + reference + ": " +
                    cause(finding) + " (" + SEE + "; " + turnOff_ + " turns this check off)");
  }
}

std::string moreDifferencesText(long more) {
  return "the accuracy check found " + std::to_string(more) + " more channel" +
         (more == 1 ? "" : "s") + " whose output differs from the accurate reference";
}

void AccuracyReport::finish() {
  if (found_ > ACCURACY_TOLD) warn_(0, moreDifferencesText(found_ - ACCURACY_TOLD));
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
