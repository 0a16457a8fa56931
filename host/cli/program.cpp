// plenvask-sim's work once its options are read: the files opened, the
// plug-in loaded, a direct call, a description, a code-generation record or a
// whole simulation, and every failure turned into its message and status.
#include "cli/program.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <sstream>

#include "cli/accuracy_report.h"
#include "cli/block_file.h"
#include "cli/crash_report.h"
#include "cli/interrupt.h"
#include "cli/progress.h"
#include "cli/refused_param.h"
#include "cli/run_files.h"
#include "cli/signal_io.h"
#include "cli/step_output.h"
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

// Where the steps have got to: the last step handed to the output.
struct StepProgress {
  long done = 0;
};

// The traps that give numbers the user does not want, told before the run.
void warnAboutSetup(const Options& options, const kit::Dims& dims, std::ostream& err) {
  const bool oneSamplePerColumn =
      dims.width == 1 || (options.frames && dims.numDims == 2 && dims.dims[0] == 1);
  const bool running = dialogParam(options, 1) != 0.0;
  if (!running && oneSamplePerColumn)
    err << PROGRAM
        << ": warning: every step has one sample per column, so its variance is 0; the "
           "statistic across steps is --running 1\n";
  if (dialogParam(options, 2) == 1.0 && !running)
    err << PROGRAM
        << ": warning: --reset-port 1 without --running 1: the block then has no reset input\n";
}

// The inputs and outputs of the steps, and where they have got to.
struct StepStreams {
  sim::DataSource& data;
  std::optional<std::vector<double>>& first;  // the first step, read before the run began
  sim::ResetSource* reset;
  sim::OutputWriter& output;
  AccuracyReport* accuracy;
  ProgressLine& progressLine;
  StepProgress& progress;
};

// Runs the steps until the input ends, the step limit or an interrupt; a
// step begun is finished and handed to the output whole.
void runSteps(const Options& options, sim::Simulation& simulation, const StepStreams& io) {
  std::vector<double> parts;
  for (long step = 1; !options.steps || step <= *options.steps; ++step) {
    if (interruptSignal() != 0) break;
    if (step == 1) {
      if (!io.first) break;
      parts.swap(*io.first);
    } else if (!io.data.next(parts) || interruptSignal() != 0) {
      break;
    }
    const double resetValue = io.reset != nullptr ? io.reset->next(step) : 0.0;
    if (interruptSignal() != 0) break;
    setReportedStep(step);
    const std::vector<double>& values = simulation.compute(parts, resetValue);
    setReportedStep(0);
    if (io.accuracy != nullptr) io.accuracy->step(step, parts, resetValue, values);
    io.output.write(step, values.data());
    io.progress.done = step;
    io.progressLine.tick(step);
  }
  io.progressLine.clear();
  if (io.accuracy != nullptr) io.accuracy->finish();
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

// Writes the steps done after a failure; a write error then is not the
// failure to report.
void finishAfterFailure(sim::OutputWriter* writer, StepOutput& output) {
  try {
    if (writer != nullptr) writer->finish();
  } catch (...) {
  }
  output.flushQuietly();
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

  DataInput data;
  if (input) {
    data = openDataInput(options, input->stream(), *options.input, input->name());
    for (const std::string& text : data.warnings) err << PROGRAM << ": warning: " << text << '\n';
  } else {
    data.dims = *options.dims, data.complex = options.complex;
  }
  const bool simulating = input && !options.describe;
  int32_t resetType = options.resetType;
  std::unique_ptr<sim::ResetSource> reset;
  if (resetFile)
    reset =
        openResetInput(options, resetFile->stream(), *options.reset, resetFile->name(), resetType);

  StepOutput output;
  if (simulating) output = StepOutput::open(options, out);
  std::unique_ptr<sim::LineSink> codegen;
  if (options.codegen) codegen = openOutput(options.codegen, out);

  const sim::PluginLibrary library(options.block.empty() ? defaultBlockPath() : options.block);
  sim::SimulationSetup setup = setupOf(options, data.dims);
  setup.complex = data.complex;
  setup.resetType = resetType;
  std::unique_ptr<ProgressLine> progressLine;
  const auto warn = [&err, &progressLine](long step, const std::string& text) {
    if (progressLine) progressLine->clear();
    err << PROGRAM << ": warning: ";
    if (step > 0) err << "step " << step << ": ";
    err << text << '\n';
  };
  sim::Simulation simulation(watchBlockCalls(library.entry()), library.name(), std::move(setup),
                             warn);
  initialiseNamingParams(options, data.dims, library, simulation);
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

  warnAboutSetup(options, data.dims, err);
  // The first step is read before any memory is committed to the run.
  std::optional<std::vector<double>> first(std::in_place);
  if (!data.source->next(*first)) first.reset();
  const ReportedOutput reported(output.lines());
  std::unique_ptr<sim::OutputWriter> writer;
  try {
    simulation.start();
    writer =
        makeOutputWriter(options, output.stream(), output.namedFile(), simulation.outputShape());
    std::unique_ptr<AccuracyReport> accuracy;
    if (options.formats.accuracyCheck)
      accuracy = std::make_unique<AccuracyReport>(options, data.dims, data.complex,
                                                  simulation.outputShape(), warn);
    progressLine = std::make_unique<ProgressLine>(
        err, options.formats.progress.value_or(isatty(STDERR_FILENO) == 1), *data.source,
        options.steps);
    runSteps(options, simulation,
             {*data.source, first, reset.get(), *writer, accuracy.get(), *progressLine, progress});
  } catch (const sim::InputError&) {
    // A line that an interrupt cut short is no error.
    if (interruptSignal() == 0) {
      finishAfterFailure(writer.get(), output);
      simulation.finish(true);
      throw;
    }
  } catch (...) {
    finishAfterFailure(writer.get(), output);
    simulation.finish(true);
    throw;
  }
  simulation.finish();
  writer->finish();
  output.close();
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
