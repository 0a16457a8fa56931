// The results of a validation run, as lines of text or as a JSON document.
#ifndef PLENVASK_VALIDATE_REPORT_H
#define PLENVASK_VALIDATE_REPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "validate/checks.h"
#include "validate/child_process.h"

namespace plenvask::validate {

struct CheckRun {
  const Check* check = nullptr;
  CheckResult result;
};

// Every check run for one parameter set.
struct SetRun {
  std::vector<double> params;
  std::vector<CheckRun> runs;
};

struct Tally {
  int passed = 0, failed = 0, skipped = 0;
};
Tally tally(const std::vector<SetRun>& sets);

// "parameters: 0, 1, 1" ("parameters: none").
void printSetHeader(std::ostream& out, const std::vector<double>& params);
// "  PASS name: detail".
void printCheckLine(std::ostream& out, const CheckRun& run);
// "N passed, M failed, K skipped".
void printSummary(std::ostream& out, const Tally& counts);
// The whole run as a JSON document.
std::string jsonReport(const std::string& block, const std::vector<SetRun>& sets);
// "0, 1, 1" ("none").
std::string paramsText(const std::vector<double>& params);
// What the block wrote to standard error while doing what ("loading the
// library"), under a line that says so; nothing when it wrote nothing. Only
// the kept bytes are shown, then how many more there were.
void printBlockErrors(std::ostream& err, const std::string& what, const CapturedStream& written);
// The table of checks for --list.
void printCheckList(std::ostream& out);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_REPORT_H
