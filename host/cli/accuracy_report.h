// The accuracy warnings of plenvask-sim: the host's reference checked at
// every step, the first few differences told, the rest counted at the end.
#ifndef PLENVASK_CLI_ACCURACY_REPORT_H
#define PLENVASK_CLI_ACCURACY_REPORT_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "sim/accuracy_check.h"
#include "sim/output_writer.h"

namespace plenvask::cli {

// Receives each warning's text with the step it came at.
using AccuracyWarning = std::function<void(long step, const std::string& text)>;

class AccuracyReport {
 public:
  AccuracyReport(const Options& options, const kit::Dims& inputDims, bool complex,
                 const sim::OutputShape& output, AccuracyWarning warn);
  void step(long step, const std::vector<double>& parts, double reset,
            const std::vector<double>& output);
  // Tells how many differences were found beyond those told.
  void finish();

 private:
  sim::AccuracyCheck check_;
  sim::OutputShape output_;
  AccuracyWarning warn_;
  std::vector<sim::AccuracyFinding> findings_;
  long found_ = 0;
};

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_ACCURACY_REPORT_H
