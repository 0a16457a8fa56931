// plenvask-sim's work once its options are read: the plug-in loaded, a
// direct call, a description, a code-generation record or a whole
// simulation, and every failure turned into its message and status.
#include "cli/program.h"

#include <unistd.h>

#include <memory>
#include <sstream>

#include "cli/block_file.h"
#include "sim/base/exit_status.h"
#include "sim/base/interrupt.h"
#include "sim/base/number_text.h"
#include "sim/base/signal_elements.h"
#include "sim/base/time_stamps.h"
#include "sim/engine/plugin_library.h"
#include "sim/output/line_sink.h"
#include "sim/output/output_formats.h"
#include "sim/output/step_output.h"
#include "sim/run/crash_watch.h"
#include "sim/run/file_run.h"
#include "sim/run/progress.h"
#include "sim/run/resume_settings.h"

namespace plenvask::cli {

namespace {

std::string blockOf(const Options& options) {
  return options.run.block.empty() ? defaultBlockPath() : options.run.block;
}

// Text for standard output, written at once; a write error is reported with
// its reason.
void writeWhole(const std::string& text, std::ostream& out) {
  const std::unique_ptr<sim::LineSink> sink = sim::openOutput(std::nullopt, out);
  sink->write(text);
  sink->flush();
}

int directCall(const Options& options, std::ostream& out) {
  const sim::PluginLibrary library(blockOf(options));
  const kit::Array notARecord = kit::makeDoubleMatrix(0, 0);
  const kit::Array flag = kit::makeScalar(0.0);
  std::vector<kit::Array> params;
  std::vector<const QyArray*> right = {nullptr, notARecord.get(), nullptr, flag.get()};
  for (const sim::ParamValue& param :
       sim::paramValues(options.run.params, sim::profileOfFile(blockOf(options)))) {
    params.push_back(kit::makeScalar(param.value));
    right.push_back(params.back().get());
  }
  const kit::InitOutcome outcome = kit::invokeEntry(
      library.entry(), 1, static_cast<int32_t>(right.size()), right, &sim::crashWatch());
  if (outcome.raised) throw sim::SimulationError(outcome.raisedText);
  if (outcome.sizes.empty()) throw sim::SimulationError("the direct call returned no sizes vector");
  std::string line;
  for (size_t i = 0; i < outcome.sizes.size(); ++i) {
    if (i > 0) line += ',';
    line += sim::formatDouble(outcome.sizes[i]);
  }
  writeWhole(line + '\n', out);
  return sim::EXIT_OK;
}

// Each step's output elements handed to a writer.
class WriterSink : public sim::StepSink {
 public:
  // stamps: time stamps that no writer takes before the step's own.
  WriterSink(sim::OutputWriter& writer, std::shared_ptr<sim::TimeStamps> stamps)
      : writer_(writer), stamps_(std::move(stamps)) {}
  void take(long step, const sim::PortSignal& output) override {
    writer_.writePort(step, output);
    if (stamps_) stamps_->dropBefore(step);
  }

 private:
  sim::OutputWriter& writer_;
  std::shared_ptr<sim::TimeStamps> stamps_;
};

// The progress line, ticked after each step.
class ProgressObserver : public sim::StepObserver {
 public:
  explicit ProgressObserver(sim::ProgressLine& line) : line_(line) {}
  void stepped(long step) override { line_.tick(step); }

 private:
  sim::ProgressLine& line_;
};

// The block's code-generation record, written also when the block fails
// after writing part of it.
void writeCodegen(sim::Session& session, sim::LineSink& codegen) {
  std::ostringstream record;
  try {
    session.writeCodegen(record);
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
void finishAfterFailure(sim::OutputWriter* writer, sim::StepOutput& output) {
  try {
    if (writer != nullptr) writer->finishAfterFailure();
  } catch (...) {
  }
  output.flushQuietly();
}

sim::OutputRequest outputRequest(const Options& options) {
  sim::OutputRequest request;
  request.path = options.output;
  request.format = options.outputFormat;
  request.last = options.last;
  request.interactive = options.run.input == "-";
  request.sampleTime = options.run.sampleTime;
  request.offsetTime = options.run.offsetTime;
  return request;
}

bool csvOutput(const Options& options) {
  return std::string(sim::outputFormatOf(outputRequest(options)).name) == "csv";
}

// The request with what a CSV table carries of the input: its column names
// and its time stamps.
sim::OutputRequest writerRequest(const Options& options, const sim::FileRun& run) {
  sim::OutputRequest request = outputRequest(options);
  const sim::InputNames& names = run.session().names();
  request.csv = {names.columns, names.stamps, run.timeStamps()};
  return request;
}

// The files the program writes, for the check that they are distinct.
std::vector<sim::FileUse> outputUses(const Options& options) {
  std::vector<sim::FileUse> uses;
  if (options.run.input && !options.describe)
    uses.push_back({"--output", options.output.value_or("-"), true});
  if (options.codegen) uses.push_back({"--codegen", *options.codegen, true});
  if (options.saveState) uses.push_back({"--save-state", *options.saveState, true});
  return uses;
}

// The steps, from the first to the end of the input, into the output.
void runSteps(const Options& options, const std::optional<sim::SavedState>& resumed,
              sim::FileRun& run, sim::StepOutput& output, std::ostream& err,
              std::unique_ptr<sim::ProgressLine>& progressLine) {
  const sim::ReportedOutput reported(output.lines());
  std::unique_ptr<sim::OutputWriter> writer;
  sim::Session& session = run.session();
  try {
    run.start();
    if (resumed) run.resume(*resumed, *options.resume);
    writer = sim::makeStepWriter(writerRequest(options, run), output.stream(), output.npyFile(),
                                 session.outputShape());
    // --last's writer asks for the last step's stamp alone.
    WriterSink sink(*writer, options.last ? run.timeStamps() : nullptr);
    progressLine = std::make_unique<sim::ProgressLine>(
        err, options.progress.value_or(isatty(STDERR_FILENO) == 1), *run.data().source,
        run.stepLimit());
    ProgressObserver observer(*progressLine);
    run.runSteps(sink, &observer);
    progressLine->clear();
  } catch (const sim::InputError&) {
    // A line that an interrupt cut short is no error, once there is an
    // output to finish.
    if (sim::interruptSignal() == 0 || !writer) {
      finishAfterFailure(writer.get(), output);
      session.finish(true);
      throw;
    }
  } catch (...) {
    finishAfterFailure(writer.get(), output);
    session.finish(true);
    throw;
  }
  // The state after the last whole step, before mdlFinish.
  if (options.saveState) {
    try {
      sim::writeStateFile(*options.saveState, session.saveState());
    } catch (...) {
      finishAfterFailure(writer.get(), output);
      session.finish(true);
      throw;
    }
  }
  if (options.saveState)
    session.finishToContinue();
  else
    session.finish();
  writer->finish();
  output.close();
}

int simulate(const Options& given, std::ostream& out, std::ostream& err,
             std::unique_ptr<sim::FileRun>& run) {
  Options options = given;
  const bool simulating = options.run.input && !options.describe;
  // A continued run reads its state first, before any output is opened.
  std::optional<sim::SavedState> resumed;
  if (options.resume && simulating) {
    resumed = sim::readStateFile(*options.resume);
    sim::checkResumedState(*resumed, *options.resume, blockOf(options));
    sim::takeSettingsFrom(*resumed, *options.resume, options.given,
                          sim::profileOfFile(blockOf(options)),
                          options.run);
  }
  std::unique_ptr<sim::ProgressLine> progressLine;
  bool warned = false;
  const auto warn = [&err, &progressLine, &warned](long step, const std::string& text) {
    warned = true;
    if (progressLine) progressLine->clear();
    err << PROGRAM << ": warning: ";
    if (step > 0) err << "step " << step << ": ";
    err << text << '\n';
  };
  sim::RunOptions runOptions = options.run;
  // Time stamps are kept only for the table that writes them.
  if (runOptions.layout.timeColumn && csvOutput(options))
    runOptions.layout.timeStamps = std::make_shared<sim::TimeStamps>();
  run = std::make_unique<sim::FileRun>(runOptions, blockOf(options), warn);
  // A simulation ends on an interrupt after its step in progress; the other
  // modes are short and end as the signal's default has it.
  if (simulating) sim::catchInterrupts();
  run->openInputs(outputUses(options));
  sim::StepOutput output;
  if (simulating) output = sim::StepOutput::open(outputRequest(options), out);
  std::unique_ptr<sim::LineSink> codegen;
  if (options.codegen) codegen = sim::openOutput(options.codegen, out);

  sim::Session& session = run->setUp(simulating);
  if (codegen) {
    writeCodegen(session, *codegen);
    if (!options.run.input) return sim::EXIT_OK;
  }
  session.declareWork();
  if (options.describe) {
    writeWhole(session.describe(), out);
    return sim::EXIT_OK;
  }
  runSteps(options, resumed, *run, output, err, progressLine);
  if (sim::interruptSignal() != 0) return sim::reportInterrupt(PROGRAM, run->steps(), err);
  return warned && options.warningsAsErrors ? sim::EXIT_WARNED : sim::EXIT_OK;
}

}  // namespace

int runProgram(const Options& options, std::ostream& out, std::ostream& err) {
  std::unique_ptr<sim::FileRun> run;
  try {
    if (options.direct) return directCall(options, out);
    return simulate(options, out, err, run);
  } catch (...) {
    return sim::reportFailure(PROGRAM, std::current_exception(), run ? run->steps() : 0, err);
  }
}

}  // namespace plenvask::cli
