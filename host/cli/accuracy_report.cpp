// Accuracy warnings worded for the user, with the output element named as
// the CSV output names it.
#include "cli/accuracy_report.h"

#include "plenvask/host_constants.h"
#include "sim/number_text.h"

namespace plenvask::cli {

namespace {

// The limit holds for the whole run, not for each step, since found_ is never reset.
constexpr long TOLD = 3;  // differences told one by one

// Parameter 1 selects running mode and parameter 0 the standard deviation, each by being nonzero.
// Any data type other than DTYPE_SINGLE leaves single false.
sim::AccuracySetup setupOf(const Options& options, const kit::Dims& inputDims, bool complex) {
  sim::AccuracySetup setup;
  setup.running = dialogParam(options, 1) != 0.0;
  setup.standardDeviation = dialogParam(options, 0) != 0.0;
  setup.frames = options.frames;
  setup.complex = complex;
  setup.single = options.dataType == DTYPE_SINGLE;
  setup.dims = inputDims;
  return setup;
}

}  // namespace

AccuracyReport::AccuracyReport(const Options& options, const kit::Dims& inputDims, bool complex,
                               const sim::OutputShape& output, AccuracyWarning warn)
    : check_(setupOf(options, inputDims, complex)), output_(output), warn_(std::move(warn)) {}

void AccuracyReport::step(long step, const std::vector<double>& parts, double reset,
                          const std::vector<double>& output) {
  // The vector is a member reused at every step; emptying it first keeps an earlier step's
  // findings from being counted again.
  findings_.clear();
  check_.step(parts, reset != 0.0, output, findings_);
  for (const sim::AccuracyFinding& finding : findings_) {
    // The count rises before the test, and the loop goes on past the limit, so finish() knows the
    // full number. With 5 findings, the first 3 are told and 2 are left for the summary.
    if (++found_ > TOLD) continue;
    const int32_t dtype = output_.dataType;
    // Both values are formatted in the output's data type, so the text compares like with like.
    warn_(step, "output " + sim::outputElementName(output_.dims, finding.element) + " is " +
                    sim::formatElement(dtype, finding.block) +
                    " where an accurate computation gives " +
                    sim::formatElement(dtype, finding.reference) +
                    ": the block's one-pass sums cancelled because the data's mean is large "
                    "against its spread (see \"Large offsets\" in the README; "
                    "--no-accuracy-check turns this check off)");
  }
}

void AccuracyReport::finish() {
  // A count of 4 gives "1 more channel", 5 gives "2 more channels", and 3 or fewer give no
  // summary. The step passed is 0 because the summary belongs to no single step.
  if (found_ > TOLD)
    warn_(0, "the accuracy check found " + std::to_string(found_ - TOLD) + " more channel" +
                 (found_ - TOLD == 1 ? "" : "s") +
                 " whose output differs from the accurate reference");
}

}  // namespace plenvask::cli
