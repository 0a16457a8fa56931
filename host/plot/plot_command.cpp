// plenvask-plot's command line and run: everything but the drawing.
#include "plot/plot_command.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

#include "sim/base/errors.h"
#include "sim/base/exit_status.h"
#include "sim/base/interrupt.h"
#include "sim/base/time_stamps.h"
#include "sim/run/crash_watch.h"
#include "sim/run/file_run.h"

namespace plenvask::plot {

namespace {

constexpr const char* GROUP_FIGURE = "Figure";
constexpr const char* FIGURE_FORMATS[] = {".png", ".svg", ".pdf"};
constexpr int SIZE_LIMIT = 10000;

// The command line's settings; a figure has no --last, so each channel's
// statistic over all the steps is the last point of its line.
class FigureSpelling : public sim::CommandLineSpelling {
 public:
  std::string overAllSteps(const std::string& running) const override {
    return running + " and read each line's last point";
  }
};

// The program's help around its options, with the loaded block's words.
sim::ProgramText programText(const sim::BlockProfile* profile) {
  const sim::ProfileHelp help = profile != nullptr ? profile->help() : sim::ProfileHelp{};
  return {PROGRAM,
          {"[OPTION]... --input FILE --output FILE"},
          "Runs a Plenvask plug-in block through a simulation fed from a signal file, as "
          "plenvask-sim does with the same options, and draws its input and output on two axes: "
          "PNG, SVG or PDF. The output is labelled with the statistic and mode the block's "
          "parameters select (the output of a block without named parameters as \"output\"); "
          "channels are named by the header's names, else from 1 as plenvask-sim's output names "
          "them (x1, x2, ... and y1, y2, ..., or x(k,j) and y(k,j) for a matrix), complex values' "
          "real parts solid and imaginary parts dotted; the reset steps are dashed lines. With "
          "--time-column the steps are drawn at their time stamps where every one reads as a "
          "date and time or a number.",
          {sim::GROUP_SIGNAL, sim::GROUP_BLOCK, sim::GROUP_OUTPUT, GROUP_FIGURE},
          "Values:\n"
          "  V     a dialog parameter's value: a decimal, nan, inf or -inf" +
              help.valueRange +
              "\n"
              "  T     data type: double single int8 uint8 int16 uint16 int32 uint32 boolean\n"
              "  FILE  a file's name; - reads standard input\n"
              "\n"
              "Exit status:\n"
              "  0  the figure was written (with warnings, if any)\n"
              "  1  the block refused its parameters or its input, or raised an error\n"
              "  2  a usage error, a file that cannot be read or written, a malformed line\n"};
}

bool endsWithFigureFormat(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const std::string format : FIGURE_FORMATS)
    if (lower.size() >= format.size() &&
        lower.compare(lower.size() - format.size(), format.size(), format) == 0)
      return true;
  return false;
}

// A side of --size: 1 to SIZE_LIMIT pixels, in digits.
std::optional<int> side(const std::string& text) {
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  const int value = std::stoi(text);
  if (value < 1 || value > SIZE_LIMIT) return std::nullopt;
  return value;
}

void readSize(const std::string& text, FigureOptions& figure) {
  const size_t comma = text.find(',');
  const std::optional<int> width = side(text.substr(0, comma));
  const std::optional<int> height =
      comma == std::string::npos ? std::nullopt : side(text.substr(comma + 1));
  if (!width || !height)
    throw sim::UsageError("--size: expected W,H in pixels from 1 to 10000, found '" + text + "'");
  figure.width = *width;
  figure.height = *height;
}

// Every step's input, reset, output and time stamp (with --time-column),
// kept as they leave the ports.
class Recording : public sim::StepSink {
 public:
  Recording(const sim::Session& session, PlotRun& run, std::shared_ptr<sim::TimeStamps> stamps)
      : session_(session), run_(run), stamps_(std::move(stamps)) {
    start(run_.input, session.host().inputDims(0), session.dataPort());
    start(run_.output, session.host().outputDims(0), session.outputPort());
    if (session.resetPort().data != nullptr) run_.resets.emplace();
    if (stamps_) run_.stamps.emplace();
  }
  void take(long step, const sim::PortSignal& port) override {
    append(run_.input, session_.dataPort());
    append(run_.output, port);
    if (run_.resets) run_.resets->push_back(session_.resetPort().part(0));
    if (stamps_) run_.stamps->push_back(stamps_->take(step));
    ++run_.steps;
  }

 private:
  static void start(RecordedPort& recorded, const kit::Dims& dims, const sim::PortSignal& port) {
    recorded.dims = dims;
    recorded.dataType = port.dataType;
    recorded.complex = port.complex;
  }
  static void append(RecordedPort& recorded, const sim::PortSignal& port) {
    const auto* data = static_cast<const std::byte*>(port.data);
    recorded.bytes.insert(recorded.bytes.end(), data,
                          data + port.parts() * kit::dataTypeSize(port.dataType));
  }

  const sim::Session& session_;
  PlotRun& run_;
  std::shared_ptr<sim::TimeStamps> stamps_;
};

}  // namespace

PlotCommand::PlotCommand(const std::vector<std::string>& args, std::string defaultBlock)
    : defaultBlock_(std::move(defaultBlock)) {
  sim::CommandLineRules rules;
  rules.scan.strayHint = "(a file is given as --input FILE)";
  rules.argumentsRequired = true;
  // The block first: its profile gives the rows of its parameters.
  const std::string block = sim::blockArgument(args, rows({}), rules.scan, false);
  sim::SharedRows which;
  sim::forBlock(block.empty() ? defaultBlock_ : block, which, rules.scan);
  const std::vector<sim::OptionRow> table = rows(which);
  rules.check = [this, &table](const std::set<std::string>& given,
                               const std::vector<std::string>&) { check(given, table); };
  read_ = sim::readCommandLine(programText(which.profile), table, rules, args);
}

std::vector<sim::OptionRow> PlotCommand::rows(const sim::SharedRows& which) {
  std::vector<sim::OptionRow> rows = sim::runOptionRows(options_, which);
  rows.push_back({.name = "--output",
                  .valueName = "FILE",
                  .help = "the figure to write: .png, .svg or .pdf (required)",
                  .group = GROUP_FIGURE,
                  .read = [this](const std::string& v) { figure_.output = v; }});
  rows.push_back({.name = "--title",
                  .valueName = "TEXT",
                  .help = "the figure's title",
                  .group = GROUP_FIGURE,
                  .read = [this](const std::string& v) { figure_.title = v; }});
  rows.push_back({.name = "--size",
                  .valueName = "W,H",
                  .help = "the figure's size in pixels at 100 dots per inch (default 800,500)",
                  .group = GROUP_FIGURE,
                  .read = [this](const std::string& v) { size_ = v; }});
  rows.push_back(sim::helpRow(GROUP_FIGURE));
  rows.push_back(sim::versionRow(GROUP_FIGURE));
  return rows;
}

// The shared checks, then the figure's.
void PlotCommand::check(const std::set<std::string>& given,
                        const std::vector<sim::OptionRow>& rows) {
  sim::checkRunOptions(options_, given, rows);
  if (!options_.input) throw sim::UsageError("--input FILE is required");
  if (given.count("--output") == 0) throw sim::UsageError("--output FILE is required");
  if (!endsWithFigureFormat(figure_.output))
    throw sim::UsageError("--output: the file name must end in .png, .svg, .pdf");
  if (size_) readSize(*size_, figure_);
}

bool PlotCommand::timed() const {
  return read_.given.count("--sample-time") > 0 || read_.given.count("--offset") > 0;
}

PlotRun PlotCommand::run() {
  sim::installCrashReport(PROGRAM);
  sim::allowInterruptHandlers();
  sim::catchInterrupts();
  std::ostringstream err;
  const auto warn = [&err](long step, const std::string& text) {
    err << PROGRAM << ": warning: ";
    if (step > 0) err << "step " << step << ": ";
    err << text << '\n';
  };
  static const FigureSpelling figureSpelling;
  PlotRun result;
  result.block = options_.block.empty() ? defaultBlock_ : options_.block;
  std::unique_ptr<sim::FileRun> run;
  sim::RunOptions options = options_;
  if (options.layout.timeColumn) options.layout.timeStamps = std::make_shared<sim::TimeStamps>();
  try {
    run = std::make_unique<sim::FileRun>(options, result.block, warn, figureSpelling);
    run->openInputs({{"--output", figure_.output, true}});
    sim::Session& session = run->setUp(true);
    session.declareWork();
    run->start();
    Recording recording(session, result, run->timeStamps());
    run->runSteps(recording);
    session.finish();
    result.names = session.names();
    for (const sim::ParamValue& param :
         sim::paramValues(options_.params, sim::profileOfFile(result.block)))
      result.params.push_back(param.value);
    result.status = sim::interruptSignal() != 0 ? sim::reportInterrupt(PROGRAM, run->steps(), err)
                                                : sim::EXIT_OK;
  } catch (...) {
    result.status =
        sim::reportFailure(PROGRAM, std::current_exception(), run ? run->steps() : 0, err);
  }
  result.err = err.str();
  return result;
}

}  // namespace plenvask::plot
