// Writing the results: a line per check, a summary, or JSON.
#include "validate/report.h"

#include <nlohmann/json.hpp>

#include "sim/base/number_text.h"

namespace plenvask::validate {

namespace {

// Turns finished check runs into text lines or one JSON document, and shows what a block wrote to
// standard error. Both forms read the same SetRun list: tally reduces it to three counts, which
// jsonReport appends after the sets and printSummary prints. The printing functions write to the
// stream they are given and keep no state. A CheckRun must point to its check before it is
// printed, because the name is read through that pointer.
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
  // Created as an array explicitly, so that an empty parameter set is written as [] and not as
  // null.
  nlohmann::ordered_json values = nlohmann::ordered_json::array();
  for (double value : params) {
    // JSON has no number for infinity or NaN, and the library would write null, which loses which
    // of them it was.
    if (std::isfinite(value))
      values.push_back(value);
    else
      values.push_back(sim::formatDouble(value));
  }
  return values;
}

}  // namespace

std::string paramsText(const std::vector<double>& params) {
  if (params.empty()) return "none";
  std::string text;
  for (double value : params) text += (text.empty() ? "" : ", ") + sim::formatDouble(value);
  return text;
}

Tally tally(const std::vector<SetRun>& sets) {
  Tally counts;
  for (const SetRun& set : sets)
    for (const CheckRun& run : set.runs) {
      // Each comparison adds 1 or 0, so a status other than these three is not counted.
      counts.passed += run.result.status == Status::Pass;
      counts.failed += run.result.status == Status::Fail;
      counts.skipped += run.result.status == Status::Skip;
    }
  return counts;
}

void printSetHeader(std::ostream& out, const std::vector<double>& params) {
  out << "parameters: " << paramsText(params) << '\n';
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
    // A list of pairs that each begin with a string becomes a JSON object, and ordered_json keeps
    // the keys in the order given here.
    setsJson.push_back({{"params", paramsJson(set.params)}, {"checks", checks}});
  }
  document["parameterSets"] = setsJson;
  const Tally counts = tally(sets);
  document["passed"] = counts.passed;
  document["failed"] = counts.failed;
  document["skipped"] = counts.skipped;
  // Indents by two spaces and leaves non-ASCII text as it is. The replace handler substitutes
  // bytes that are not valid UTF-8, where the default handler would throw and lose the whole
  // report.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// bytes counts everything written and kept holds the part that was stored: with 5000 written and
// 4096 kept, the last line reports 904 more. A missing final newline is added so that the next
// message starts on its own line.
void printBlockErrors(std::ostream& err, const std::string& what, const CapturedStream& written) {
  if (written.bytes == 0) return;
  err << "plenvask-validate: the block's standard error in " << what << ":\n" << written.kept;
  if (!written.kept.empty() && written.kept.back() != '\n') err << '\n';
  if (written.bytes > written.kept.size())
    err << "plenvask-validate: and " << written.bytes - written.kept.size()
        << " more bytes, not shown\n";
  err.flush();
}

void printCheckList(std::ostream& out) {
  size_t width = 0;
  // The longest name sets the column. If that is 9 characters, a name of 5 is followed by 9 + 2 -
  // 5 = 6 spaces and the longest by 2.
  for (const Check& check : allChecks()) width = std::max(width, std::string(check.name).size());
  for (const Check& check : allChecks())
    out << check.name << std::string(width + 2 - std::string(check.name).size(), ' ')
        << check.description << '\n';
}

}  // namespace plenvask::validate
