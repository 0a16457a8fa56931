// Writing the results: a line per check, a summary, or JSON.
#include "validate/report.h"

#include <nlohmann/json.hpp>

#include "sim/number_text.h"

namespace plenvask::validate {

namespace {

std::string lowerStatus(Status status) {
  switch (status) {
    case Status::Pass:
      return "pass";
    case Status::Fail:
      return "fail";
    case Status::Skip:
      return "skip";
  }
  return "unknown";
}

// Parameters as JSON numbers; a non-finite one as its text.
nlohmann::ordered_json paramsJson(const std::vector<double>& params) {
  nlohmann::ordered_json values = nlohmann::ordered_json::array();
  for (double value : params) {
    if (std::isfinite(value))
      values.push_back(value);
    else
      values.push_back(sim::formatDouble(value));
  }
  return values;
}

}  // namespace

Tally tally(const std::vector<SetRun>& sets) {
  Tally counts;
  for (const SetRun& set : sets)
    for (const CheckRun& run : set.runs) {
      counts.passed += run.result.status == Status::Pass;
      counts.failed += run.result.status == Status::Fail;
      counts.skipped += run.result.status == Status::Skip;
    }
  return counts;
}

void printSetHeader(std::ostream& out, const std::vector<double>& params) {
  out << "parameters:";
  if (params.empty()) out << " none";
  for (size_t i = 0; i < params.size(); ++i)
    out << (i > 0 ? ", " : " ") << sim::formatDouble(params[i]);
  out << '\n';
}

void printCheckLine(std::ostream& out, const CheckRun& run) {
  out << "  " << statusWord(run.result.status) << ' ' << run.check->name;
  if (!run.result.detail.empty()) out << ": " << run.result.detail;
  out << '\n';
}

void printSummary(std::ostream& out, const Tally& counts) {
  out << counts.passed << " passed, " << counts.failed << " failed, " << counts.skipped
      << " skipped\n";
}

std::string jsonReport(const std::string& block, const std::vector<SetRun>& sets) {
  nlohmann::ordered_json document;
  document["block"] = block;
  nlohmann::ordered_json setsJson = nlohmann::ordered_json::array();
  for (const SetRun& set : sets) {
    nlohmann::ordered_json checks = nlohmann::ordered_json::array();
    for (const CheckRun& run : set.runs)
      checks.push_back({{"name", run.check->name},
                        {"status", lowerStatus(run.result.status)},
                        {"detail", run.result.detail}});
    setsJson.push_back({{"params", paramsJson(set.params)}, {"checks", checks}});
  }
  document["parameterSets"] = setsJson;
  const Tally counts = tally(sets);
  document["passed"] = counts.passed;
  document["failed"] = counts.failed;
  document["skipped"] = counts.skipped;
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void printCheckList(std::ostream& out) {
  size_t width = 0;
  for (const Check& check : allChecks()) width = std::max(width, std::string(check.name).size());
  for (const Check& check : allChecks())
    out << check.name << std::string(width + 2 - std::string(check.name).size(), ' ')
        << check.description << '\n';
}

}  // namespace plenvask::validate
