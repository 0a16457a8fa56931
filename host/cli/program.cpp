// plenvask-sim's work once its options are read: the files opened, the
// plug-in loaded, a direct call, a description, a code-generation record or a
// whole simulation, and every failure turned into its message and status.
#include "cli/program.h"

#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <sstream>

#include "cli/block_file.h"
#include "cli/crash_report.h"
#include "cli/interrupt.h"
#include "cli/refused_param.h"
#include "cli/run_files.h"
#include "sim/describe_json.h"
#include "sim/file_identity.h"
#include "sim/line_sink.h"
#include "sim/number_text.h"
#include "sim/plugin_library.h"
#include "sim/signal_file.h"
#include "sim/sim_errors.h"
#include "sim/simulation.h"

namespace plenvask::cli {

namespace {

constexpr const char* PROGRAM = "plenvask-sim";

// Text for standard output, written at once; a write error is reported with
// its reason.
void writeWhole(const std::string& text, std::ostream& out) {
  const std::unique_ptr<sim::LineSink> sink = openOutput(std::nullopt, out);
  sink->write(text);
  sink->flush();
}

int directCall(const Options& options, std::ostream& out) {
  const sim::PluginLibrary library(options.block.empty() ? defaultBlockPath() : options.block);
  const KobEntry entry = watchBlockCalls(library.entry());
  const kit::Array notARecord = kit::makeDoubleMatrix(0, 0);
  const kit::Array flag = kit::makeScalar(0.0);
  std::vector<kit::Array> params;
  std::vector<const QyArray*> right = {nullptr, notARecord.get(), nullptr, flag.get()};
  for (double value : dialogParams(options)) {
    params.push_back(kit::makeScalar(value));
    right.push_back(params.back().get());
  }
  const kit::InitOutcome outcome =
      kit::invokeEntry(entry, 1, static_cast<int32_t>(right.size()), right);
  if (outcome.raised) throw sim::SimulationError(outcome.raisedText);
  if (outcome.sizes.empty()) throw sim::SimulationError("the direct call returned no sizes vector");
  std::string line;
  for (size_t i = 0; i < outcome.sizes.size(); ++i) {
    if (i > 0) line += ',';
    line += sim::formatDouble(outcome.sizes[i]);
  }
  writeWhole(line + '\n', out);
  return EXIT_OK;
}

sim::SimulationSetup setupOf(const Options& options, const kit::Dims& dims) {
  sim::SimulationSetup setup;
  setup.params = dialogParams(options);
  setup.dataDims = dims;
  setup.frames = options.frames;
  setup.complex = options.complex;
  setup.dataType = options.dataType;
  setup.resetType = options.resetType;
  setup.sampleTime = options.sampleTime;
  setup.offsetTime = options.offsetTime;
  return setup;
}

void checkResetOption(const Options& options, bool hasResetInput, bool simulating) {
  if (!hasResetInput && options.reset)
    throw sim::UsageError(
        "--reset: the block has no reset input (it has one in running mode with --reset-port 1)");
  if (hasResetInput && simulating && !options.reset)
    throw sim::UsageError("the block has a reset input: --reset FILE is required");
}

// Where the steps have got to: the last step whose line was written.
struct StepProgress {
  long done = 0;
};

// Runs the steps until the input ends, the step limit or an interrupt; a
// step begun is finished and its line written whole.
void runSteps(const Options& options, sim::Simulation& simulation, sim::SignalReader& data,
              sim::ResetReader* reset, sim::LineSink& output, StepProgress& progress) {
  const bool interactive = options.input == "-";
  std::string line;
  for (long step = 1; !options.steps || step <= *options.steps; ++step) {
    if (interruptSignal() != 0) return;
    const std::optional<std::vector<double>> parts = data.next();
    if (!parts || interruptSignal() != 0) return;
    const double resetValue = reset != nullptr ? reset->next(step) : 0.0;
    if (interruptSignal() != 0) return;
    setReportedStep(step);
    line = simulation.step(*parts, resetValue);
    setReportedStep(0);
    line += '\n';
    output.write(line);
    if (interactive) output.flush();
    progress.done = step;
  }
}

// The initialisation call; a refusal of a dialog parameter names the option
// and the value that gave it: "--running 2: TEXT".
void initialiseNamingParams(const Options& options, const kit::Dims& dims,
                            const sim::PluginLibrary& library, sim::Simulation& simulation) {
  try {
    simulation.initialise();
  } catch (const sim::SimulationError& error) {
    const std::optional<size_t> index =
        refusedParam(library.entry(), library.name(), setupOf(options, dims), error.what());
    if (!index || *index >= PARAM_OPTIONS.size()) throw;
    throw sim::SimulationError(std::string(PARAM_OPTIONS[*index]) + " " +
                               options.paramTexts[*index] + ": " + error.what());
  }
}

// The width taken from the first data line, as a port width.
int32_t firstLineWidth(const InputFile& input, size_t count) {
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw sim::InputError(input.name() + ": the first data line has " + std::to_string(count) +
                          " values, more than an input can have (2147483647)");
  return static_cast<int32_t>(count);
}

// The block's code-generation record, written also when the block fails
// after writing part of it.
void writeCodegen(sim::Simulation& simulation, sim::LineSink& codegen) {
  std::ostringstream record;
  try {
    simulation.writeCodegen(record);
  } catch (...) {
    codegen.write(record.str());
    codegen.flush();
    throw;
  }
  codegen.write(record.str());
  codegen.flush();
}

// Writes what is complete after a failure; a write error then is not the
// failure to report.
void flushAfterFailure(sim::LineSink& output) {
  try {
    output.flush();
  } catch (const sim::InputError&) {
  }
}

// The message and status of a run that a signal stopped.
int reportInterrupt(const StepProgress& progress, std::ostream& err) {
  err << PROGRAM << ": interrupted after step " << progress.done << '\n';
  return EXIT_SIGNAL_BASE + interruptSignal();
}

// Every file the run reads or writes, for the check that they are distinct.
std::vector<sim::FileUse> fileUsesOf(const Options& options) {
  std::vector<sim::FileUse> uses;
  if (options.input) uses.push_back({"--input", *options.input, false});
  if (options.reset) uses.push_back({"--reset", *options.reset, false});
  if (options.input && !options.describe)
    uses.push_back({"--output", options.output.value_or("-"), true});
  if (options.codegen) uses.push_back({"--codegen", *options.codegen, true});
  return uses;
}

int simulate(const Options& options, std::ostream& out, std::ostream& err, StepProgress& progress) {
  sim::checkDistinctFiles(fileUsesOf(options));
  // A simulation ends on an interrupt after its step in progress; the other
  // modes are short and end as the signal's default has it.
  if (options.input && !options.describe) catchInterrupts();
  std::unique_ptr<InputFile> input, resetFile;
  if (options.input) input = std::make_unique<InputFile>(*options.input);
  if (options.reset) resetFile = std::make_unique<InputFile>(*options.reset);

  std::unique_ptr<sim::SignalReader> data;
  kit::Dims dims;
  if (input) {
    const size_t width = options.dims ? static_cast<size_t>(options.dims->width) : 0;
    data = std::make_unique<sim::SignalReader>(
        input->stream(), input->name(), sim::ElementFormat{options.complex, options.dataType},
        width);
    const std::optional<size_t> firstWidth = data->width();
    if (!firstWidth)
      throw sim::InputError(input->name() +
                            ": no data line to take the input's width from; give --dims");
    dims = options.dims ? *options.dims : kit::Dims::vector(firstLineWidth(*input, *firstWidth));
  } else {
    dims = *options.dims;
  }
  const bool simulating = input && !options.describe;

  std::unique_ptr<sim::LineSink> output;
  if (simulating) output = openOutput(options.output, out);
  std::unique_ptr<sim::LineSink> codegen;
  if (options.codegen) codegen = openOutput(options.codegen, out);

  const sim::PluginLibrary library(options.block.empty() ? defaultBlockPath() : options.block);
  sim::Simulation simulation(watchBlockCalls(library.entry()), library.name(),
                             setupOf(options, dims), [&err](long step, const std::string& text) {
                               err << PROGRAM << ": warning: ";
                               if (step > 0) err << "step " << step << ": ";
                               err << text << '\n';
                             });
  initialiseNamingParams(options, dims, library, simulation);
  checkResetOption(options, simulation.hasResetInput(), simulating);
  simulation.propagate();
  if (codegen) {
    writeCodegen(simulation, *codegen);
    if (!input) return EXIT_OK;
  }
  simulation.declareWork();
  if (options.describe) {
    writeWhole(sim::describeJson(simulation), out);
    return EXIT_OK;
  }

  std::unique_ptr<sim::ResetReader> reset;
  if (resetFile)
    reset = std::make_unique<sim::ResetReader>(resetFile->stream(), resetFile->name(),
                                               options.resetType);
  // The first step is read before any memory is committed to the run.
  data->readAhead();
  const ReportedOutput reported(output.get());
  try {
    simulation.start();
    runSteps(options, simulation, *data, reset.get(), *output, progress);
  } catch (const sim::InputError&) {
    // A line that an interrupt cut short is no error.
    if (interruptSignal() == 0) {
      flushAfterFailure(*output);
      simulation.finish(true);
      throw;
    }
  } catch (...) {
    flushAfterFailure(*output);
    simulation.finish(true);
    throw;
  }
  simulation.finish();
  output->flush();
  return interruptSignal() != 0 ? reportInterrupt(progress, err) : EXIT_OK;
}

}  // namespace

int runProgram(const Options& options, std::ostream& out, std::ostream& err) {
  StepProgress progress;
  try {
    if (options.direct) return directCall(options, out);
    return simulate(options, out, err, progress);
  } catch (const sim::UsageError& error) {
    err << usageErrorText(error.what());
    return EXIT_USAGE;
  } catch (const sim::InputError& error) {
    // A read that the interrupt ended, or a write that failed with it.
    if (interruptSignal() != 0) return reportInterrupt(progress, err);
    err << PROGRAM << ": " << error.what() << '\n';
    return EXIT_USAGE;
  } catch (const sim::SimulationError& error) {
    err << PROGRAM << ": error: " << error.what() << '\n';
    return EXIT_BLOCK_ERROR;
  } catch (const sim::ResourceError& error) {
    err << PROGRAM << ": out of memory: " << error.what() << '\n';
    return EXIT_USAGE;
  } catch (const std::bad_alloc&) {
    err << PROGRAM << ": out of memory\n";
    return EXIT_USAGE;
  } catch (const std::exception& error) {
    err << PROGRAM << ": error: " << error.what() << '\n';
    return EXIT_BLOCK_ERROR;
  }
}

}  // namespace plenvask::cli
