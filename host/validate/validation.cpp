// The checks for each parameter set, isolated in child processes.
#include "validate/validation.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "sim/base/errors.h"
#include "sim/engine/plugin_library.h"
#include "sim/input/input_file.h"
#include "sim/input/input_formats.h"
#include "validate/exit_status.h"
#include "validate/isolated_run.h"
#include "validate/load_probe.h"
#include "validate/report.h"

namespace plenvask::validate {

namespace {

// The random signal, or the steps of --input, which gives its shape and
// type unless the options do.
SignalSetup signalOf(const ValidateOptions& options) {
  const sim::RunOptions& run = options.run;
  SignalSetup signal;
  signal.frames = run.frames;
  if (!run.input) {
    // Without --dims the default shape of SignalSetup stays.
    signal.dims = run.dims.value_or(signal.dims);
    signal.complex = run.complex;
    signal.dataType = run.dataType.value_or(DTYPE_DOUBLE);
    fillRandomSteps(signal, options.seed, options.steps);
    return signal;
  }
  sim::InputFile file(*run.input);
  sim::DataRequest request;
  // The request only points at the stream, so file must outlive the reading of the steps below.
  request.in = &file.stream();
  request.path = *run.input;
  request.name = file.name();
  // Passed on as optionals, so that openDataInput can tell what the user fixed from what the file
  // is to decide; the settled values are taken from input afterwards.
  request.dims = run.dims;
  request.complex = run.complex;
  request.dataType = run.dataType;
  request.layout = run.layout;
  const sim::DataInput input = sim::openDataInput(request, run.inputFormat);
  signal.dims = input.dims;
  signal.complex = input.complex;
  signal.dataType = input.dataType;
  readSignalSteps(signal, *input.source, options.steps);
  // A signal without steps would leave the checks nothing to drive the block with, so it is an
  // input error.
  if (signal.steps.empty()) throw sim::InputError(file.name() + ": no data line in the file");
  return signal;
}

// Walks the table of checks rather than the names given, so checks run in table order and a name
// given twice runs once.
std::vector<const Check*> selectedChecks(const ValidateOptions& options) {
  std::vector<const Check*> checks;
  for (const Check& check : allChecks())
    if (options.checks.empty() ||
        std::find(options.checks.begin(), options.checks.end(), check.name) != options.checks.end())
      checks.push_back(&check);
  return checks;
}

// In the check's process: loads the library and runs the check with its entry.
CheckResult runLoaded(const Check& check, CheckContext context) {
  // Optional so that it can be filled inside the try and still live until check.run returns, which
  // needs the library loaded to call its entry.
  std::optional<sim::PluginLibrary> library;
  try {
    library.emplace(context.blockPath);
  } catch (const sim::InputError& error) {
    return failed(std::string("the check's process cannot load the library: ") + error.what());
  }
  context.entry = library->entry();
  return check.run(context);
}

// The loading check loads the library itself; the others run only when the
// library loads, and are given its entry.
CheckResult runOne(const Check& check, const CheckContext& context, const LoadProbe& probe,
                   unsigned timeoutSeconds, std::ostream& err) {
  const bool loading = check.run == checkLoading;
  // The probe has already seen the loading fail, so its result is reported without loading again.
  if (loading && probe.loadingFailure) return *probe.loadingFailure;
  if (!loading && !probe.loads) return skipped("the library does not load");
  const IsolatedCheck run = runCheckIsolated(
      [&] {
        // A BlockFailure is turned into a result here, inside the isolated process, because an
        // exception cannot cross into the parent.
        try {
          return loading ? check.run(context) : runLoaded(check, context);
        } catch (const BlockFailure& failure) {
          return failed(failure.what());
        }
      },
      timeoutSeconds);
  printBlockErrors(
      err,
      std::string("the check ") + check.name + " (parameters: " + paramsText(context.params) + ")",
      run.err);
  return run.result;
}

}  // namespace

int runValidation(const ValidateOptions& options, std::ostream& out, std::ostream& err) {
  // With an error_code, is_regular_file returns false instead of throwing, so a missing path and a
  // directory both end in the InputError below.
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
  // Built once, before the library is probed, so every check of every set gets the same signal and
  // a bad signal file stops the run early.
  context.signal = signalOf(options);
  context.orders = options.orders;
  context.seed = options.seed;
  context.compareBlock = options.compareBlock;
  // The library is loaded only in child processes, never in the validator.
  const LoadProbe probe = probeLoading(options.block, options.timeoutSeconds);
  if (probe.loadingFailure) printBlockErrors(err, "loading the library", probe.err);
  std::vector<SetRun> sets;
  for (const std::vector<double>& params : options.parameterSets) {
    context.params = params;
    // Added before its checks run; the loop below appends each result to this last entry.
    sets.push_back({params, {}});
    if (!options.json) printSetHeader(out, params);
    for (const Check* check : selectedChecks(options)) {
      const CheckResult result = runOne(*check, context, probe, options.timeoutSeconds, err);
      sets.back().runs.push_back({check, result});
      if (!options.json) printCheckLine(out, sets.back().runs.back());
      // Shows each line as its check ends, since the next one may take up to the whole timeout.
      out.flush();
    }
  }
  // The JSON report is one document, so nothing else goes to out before it.
  if (options.json)
    out << jsonReport(options.block, sets);
  else
    printSummary(out, tally(sets));
  // Only failures count: a run whose checks were all skipped returns EXIT_ALL_PASSED.
  return tally(sets).failed > 0 ? EXIT_CHECK_FAILED : EXIT_ALL_PASSED;
}

}  // namespace plenvask::validate
