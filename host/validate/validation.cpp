// The checks for each parameter set, isolated in child processes.
#include "validate/validation.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "sim/plugin_library.h"
#include "sim/sim_errors.h"
#include "validate/exit_status.h"
#include "validate/isolated_run.h"
#include "validate/report.h"

namespace plenvask::validate {

namespace {

constexpr unsigned CHECK_TIMEOUT_SECONDS = 600;

SignalSetup signalOf(const ValidateOptions& options) {
  SignalSetup signal;
  signal.dims = options.dims;
  signal.frames = options.frames;
  signal.complex = options.complex;
  signal.dataType = options.dataType;
  if (!options.input) {
    fillRandomSteps(signal, options.seed, options.steps);
    return signal;
  }
  std::ifstream in(*options.input);
  if (!in) throw sim::InputError("cannot read '" + *options.input + "': " + std::strerror(errno));
  readSignalSteps(signal, in, *options.input, options.steps);
  if (signal.steps.empty()) throw sim::InputError(*options.input + ": no data line in the file");
  return signal;
}

std::vector<const Check*> selectedChecks(const ValidateOptions& options) {
  std::vector<const Check*> checks;
  for (const Check& check : allChecks())
    if (options.checks.empty() ||
        std::find(options.checks.begin(), options.checks.end(), check.name) != options.checks.end())
      checks.push_back(&check);
  return checks;
}

CheckResult runOne(const Check& check, const CheckContext& context) {
  if (context.entry == nullptr && check.run != checkLoading)
    return skipped("the library does not load");
  return runCheckIsolated(
      [&] {
        try {
          return check.run(context);
        } catch (const BlockFailure& failure) {
          return failed(failure.what());
        }
      },
      CHECK_TIMEOUT_SECONDS);
}

}  // namespace

int runValidation(const ValidateOptions& options, std::ostream& out) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(options.block, error))
    throw sim::InputError("cannot read '" + options.block + "': no such file");
  if (!options.compareBlock.empty() &&
      !std::filesystem::is_regular_file(options.compareBlock, error))
    throw sim::InputError("--compare-block: cannot read '" + options.compareBlock +
                          "': no such file");
  CheckContext context;
  context.blockPath = options.block;
  context.blockName = sim::pluginNameOf(options.block);
  context.signal = signalOf(options);
  context.orders = options.orders;
  context.seed = options.seed;
  context.compareBlock = options.compareBlock;
  std::unique_ptr<sim::PluginLibrary> library;
  try {
    library = std::make_unique<sim::PluginLibrary>(options.block);
    context.entry = library->entry();
  } catch (const sim::InputError&) {
    context.entry = nullptr;  // the loading check says why
  }
  std::vector<SetRun> sets;
  for (const std::vector<double>& params : options.parameterSets) {
    context.params = params;
    sets.push_back({params, {}});
    if (!options.json) printSetHeader(out, params);
    for (const Check* check : selectedChecks(options)) {
      sets.back().runs.push_back({check, runOne(*check, context)});
      if (!options.json) printCheckLine(out, sets.back().runs.back());
      out.flush();
    }
  }
  if (options.json)
    out << jsonReport(options.block, sets);
  else
    printSummary(out, tally(sets));
  return tally(sets).failed > 0 ? EXIT_CHECK_FAILED : EXIT_ALL_PASSED;
}

}  // namespace plenvask::validate
