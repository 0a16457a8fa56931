// plenvask-sim's work once its options are read: the files opened, the
// plug-in loaded, a direct call, a description, a code-generation record or a
// whole simulation, and every failure turned into its message and status.
#include "cli/program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "cli/accuracy_report.h"
#include "cli/progress.h"
#include "cli/signal_io.h"
#include "sim/describe_json.h"
#include "sim/number_text.h"
#include "sim/plugin_library.h"
#include "sim/signal_file.h"
#include "sim/sim_errors.h"
#include "sim/simulation.h"

namespace plenvask::cli {

namespace {

constexpr const char* PROGRAM = "plenvask-sim";
constexpr const char* STANDARD_INPUT_NAME = "<stdin>";

// A stream read from a file, or standard input for "-".
class InputFile {
 public:
  explicit InputFile(const std::string& path) {
    if (path == "-") {
      stream_ = &std::cin;
      name_ = STANDARD_INPUT_NAME;
      return;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
      throw sim::InputError("cannot read '" + path + "': Is a directory");
    file_.open(path);
    if (!file_) throw sim::InputError("cannot read '" + path + "': " + std::strerror(errno));
    stream_ = &file_;
    name_ = path;
  }
  std::istream& stream() { return *stream_; }
  const std::string& name() const { return name_; }

 private:
  std::ifstream file_;
  std::istream* stream_ = nullptr;
  std::string name_;
};

// A stream written to a file, or the given standard stream for "-" or none.
class OutputFile {
 public:
  OutputFile(const std::optional<std::string>& path, std::ostream& standard) {
    if (!path || *path == "-") {
      stream_ = &standard;
      name_ = "standard output";
      return;
    }
    file_.open(*path, std::ios::out | std::ios::trunc);
    if (!file_) throw sim::InputError("cannot write '" + *path + "': " + std::strerror(errno));
    stream_ = &file_;
    name_ = *path;
  }
  std::ostream& stream() { return *stream_; }
  // Flushes and reports a stream that failed to take what was written.
  void close() {
    stream_->flush();
    if (!*stream_) throw sim::InputError("cannot write '" + name_ + "'");
  }

 private:
  std::ofstream file_;
  std::ostream* stream_ = nullptr;
  std::string name_;
};

int directCall(const Options& options, std::ostream& out) {
  const sim::PluginLibrary library(options.block.empty() ? defaultBlockPath() : options.block);
  const kit::Array notARecord = kit::makeDoubleMatrix(0, 0);
  const kit::Array flag = kit::makeScalar(0.0);
  const kit::Array fcn = kit::makeScalar(options.fcn);
  const kit::Array running = kit::makeScalar(options.running);
  const kit::Array resetPort = kit::makeScalar(options.resetPort);
  const kit::InitOutcome outcome = kit::invokeEntry(
      library.entry(), 1, 7,
      {nullptr, notARecord.get(), nullptr, flag.get(), fcn.get(), running.get(), resetPort.get()});
  if (outcome.raised) throw sim::SimulationError(outcome.raisedText);
  if (outcome.sizes.empty()) throw sim::SimulationError("the direct call returned no sizes vector");
  std::string line;
  for (size_t i = 0; i < outcome.sizes.size(); ++i) {
    if (i > 0) line += ',';
    line += sim::formatDouble(outcome.sizes[i]);
  }
  out << line << '\n';
  return EXIT_OK;
}

sim::SimulationSetup setupOf(const Options& options, const kit::Dims& dims) {
  sim::SimulationSetup setup;
  setup.params = {options.fcn, options.running, options.resetPort};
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

// The traps that give numbers the user does not want, told before the run.
void warnAboutSetup(const Options& options, const kit::Dims& dims, std::ostream& err) {
  const bool oneSamplePerColumn =
      dims.width == 1 || (options.frames && dims.numDims == 2 && dims.dims[0] == 1);
  if (options.running == 0.0 && oneSamplePerColumn)
    err << PROGRAM
        << ": warning: every step has one sample per column, so its variance is 0; the "
           "statistic across steps is --running 1\n";
  if (options.resetPort == 1.0 && options.running == 0.0)
    err << PROGRAM
        << ": warning: --reset-port 1 without --running 1: the block then has no reset input\n";
}

void runSteps(const Options& options, sim::Simulation& simulation, sim::DataSource& data,
              sim::ResetSource* reset, sim::OutputWriter& output, AccuracyReport* accuracy,
              ProgressLine& progress) {
  std::vector<double> parts;
  for (long step = 1; !options.steps || step <= *options.steps; ++step) {
    if (!data.next(parts)) break;
    const double resetValue = reset != nullptr ? reset->next(step) : 0.0;
    const std::vector<double>& values = simulation.compute(parts, resetValue);
    if (accuracy != nullptr) accuracy->step(step, parts, resetValue, values);
    output.write(step, values.data());
    progress.tick(step);
  }
  progress.clear();
  if (accuracy != nullptr) accuracy->finish();
}

int simulate(const Options& options, std::ostream& out, std::ostream& err) {
  std::unique_ptr<InputFile> input, resetFile;
  if (options.input) input = std::make_unique<InputFile>(*options.input);
  if (options.reset) resetFile = std::make_unique<InputFile>(*options.reset);

  DataInput data;
  if (input)
    data = openDataInput(options, input->stream(), *options.input, input->name());
  else
    data.dims = *options.dims, data.complex = options.complex;
  const bool simulating = input && !options.describe;
  int32_t resetType = options.resetType;
  std::unique_ptr<sim::ResetSource> reset;
  if (resetFile)
    reset =
        openResetInput(options, resetFile->stream(), *options.reset, resetFile->name(), resetType);

  std::unique_ptr<OutputFile> output;
  if (simulating) output = std::make_unique<OutputFile>(options.output, out);
  std::unique_ptr<OutputFile> codegen;
  if (options.codegen) codegen = std::make_unique<OutputFile>(options.codegen, out);

  const sim::PluginLibrary library(options.block.empty() ? defaultBlockPath() : options.block);
  sim::SimulationSetup setup = setupOf(options, data.dims);
  setup.complex = data.complex;
  setup.resetType = resetType;
  std::unique_ptr<ProgressLine> progress;
  const auto warn = [&err, &progress](long step, const std::string& text) {
    if (progress) progress->clear();
    err << PROGRAM << ": warning: ";
    if (step > 0) err << "step " << step << ": ";
    err << text << '\n';
  };
  sim::Simulation simulation(library.entry(), library.name(), std::move(setup), warn);
  simulation.initialise();
  checkResetOption(options, simulation.hasResetInput(), simulating);
  simulation.propagate();
  if (codegen) {
    simulation.writeCodegen(codegen->stream());
    codegen->close();
    if (!input) return EXIT_OK;
  }
  simulation.declareWork();
  if (options.describe) {
    out << sim::describeJson(simulation);
    return EXIT_OK;
  }

  warnAboutSetup(options, data.dims, err);
  std::unique_ptr<sim::OutputWriter> writer;
  try {
    simulation.start();
    const bool namedFile = options.output && *options.output != "-";
    writer = makeOutputWriter(options, output->stream(), namedFile, simulation.outputShape());
    std::unique_ptr<AccuracyReport> accuracy;
    if (options.formats.accuracyCheck)
      accuracy = std::make_unique<AccuracyReport>(options, data.dims, data.complex,
                                                  simulation.outputShape(), warn);
    progress = std::make_unique<ProgressLine>(
        err, options.formats.progress.value_or(isatty(STDERR_FILENO) == 1), *data.source,
        options.steps);
    runSteps(options, simulation, *data.source, reset.get(), *writer, accuracy.get(), *progress);
  } catch (...) {
    try {
      if (writer) writer->finish();  // keeps the steps done; the first failure is the one told
    } catch (...) {
    }
    output->stream().flush();
    simulation.finish(true);
    throw;
  }
  simulation.finish();
  writer->finish();
  output->close();
  return EXIT_OK;
}

}  // namespace

std::string defaultBlockPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "melquarvent.so";
  return (program.parent_path() / "melquarvent.so").string();
}

int runProgram(const Options& options, std::ostream& out, std::ostream& err) {
  try {
    if (options.direct) return directCall(options, out);
    return simulate(options, out, err);
  } catch (const sim::UsageError& error) {
    err << PROGRAM << ": usage error: " << error.what() << '\n';
    return EXIT_USAGE;
  } catch (const sim::InputError& error) {
    err << PROGRAM << ": " << error.what() << '\n';
    return EXIT_USAGE;
  } catch (const sim::SimulationError& error) {
    err << PROGRAM << ": error: " << error.what() << '\n';
    return EXIT_BLOCK_ERROR;
  } catch (const std::exception& error) {
    err << PROGRAM << ": error: " << error.what() << '\n';
    return EXIT_BLOCK_ERROR;
  }
}

}  // namespace plenvask::cli
