// plenvask-plot's command line and run: everything but the drawing.
#include "binding/plot_command.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <map>
#include <sstream>

#include "binding/port_layout.h"
#include "sim/base/exit_status.h"
#include "sim/base/interrupt.h"
#include "sim/base/time_stamps.h"
#include "sim/options/command_line.h"
#include "sim/run/crash_watch.h"
#include "sim/run/file_run.h"

namespace py = pybind11;

namespace plenvask::binding {

namespace {

// The command line's settings; a figure has no --last, so each channel's
// statistic over all the steps is the last point of its line.
class FigureSpelling : public sim::Spelling {
 public:
  std::string setting(const std::string& option, const std::string& value) const override {
    return value.empty() ? option : option + " " + value;
  }
  std::string overAllSteps(const std::string& running) const override {
    return running + " and read each line's last point";
  }
};

constexpr const char* PROGRAM = "plenvask-plot";
constexpr const char* GROUP_FIGURE = "Figure";

const sim::ProgramText& programText() {
  static const sim::ProgramText text = {
      PROGRAM,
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
      "  V     a dialog parameter's value: a decimal, nan, inf or -inf (here 0 or 1)\n"
      "  T     data type: double single int8 uint8 int16 uint16 int32 uint32 boolean\n"
      "  FILE  a file's name; - reads standard input\n"
      "\n"
      "Exit status:\n"
      "  0  the figure was written (with warnings, if any)\n"
      "  1  the block refused its parameters or its input, or raised an error\n"
      "  2  a usage error, a file that cannot be read or written, a malformed line\n"};
  return text;
}

// The numpy type of a port's elements.
py::dtype dtypeOf(const PortLayout& layout) {
  const bool single = layout.dataType == DTYPE_SINGLE;
  if (layout.complex) return py::dtype(single ? "complex64" : "complex128");
  return py::dtype(single ? "float32" : "float64");
}

// Every step's input, reset, output and time stamp (with --time-column),
// kept as they leave the ports.
class Recording : public sim::StepSink {
 public:
  Recording(const PortLayout& input, const PortLayout& output, const sim::Session& session,
            std::shared_ptr<sim::TimeStamps> stamps)
      : input_(input), output_(output), session_(session), stamps_(std::move(stamps)) {}
  void take(long step, const sim::PortSignal& port) override {
    append(inputs_, input_, static_cast<const std::byte*>(session_.dataPort().data));
    append(outputs_, output_, static_cast<const std::byte*>(port.data));
    const sim::PortSignal& reset = session_.resetPort();
    if (reset.data != nullptr) resets_.push_back(reset.part(0));
    if (stamps_) stampTexts_.push_back(stamps_->take(step));
    ++steps_;
  }
  py::object stamps() const { return stamps_ ? py::cast(stampTexts_) : py::none(); }
  py::array inputs() const { return array(inputs_, input_); }
  py::array outputs() const { return array(outputs_, output_); }
  py::object resets() const {
    if (session_.resetPort().data == nullptr) return py::none();
    return py::array_t<double>(static_cast<py::ssize_t>(resets_.size()), resets_.data());
  }

 private:
  static void append(std::vector<std::byte>& bytes, const PortLayout& layout,
                     const std::byte* port) {
    const size_t at = bytes.size();
    bytes.resize(at + layout.stepBytes());
    copyFromPort(layout, port, bytes.data() + at);
  }
  py::array array(const std::vector<std::byte>& bytes, const PortLayout& layout) const {
    std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(steps_)};
    for (size_t size : layout.shape) shape.push_back(static_cast<py::ssize_t>(size));
    py::array result(dtypeOf(layout), shape);
    if (!bytes.empty()) std::memcpy(result.mutable_data(), bytes.data(), bytes.size());
    return result;
  }

  const PortLayout& input_;
  const PortLayout& output_;
  const sim::Session& session_;
  std::vector<std::byte> inputs_, outputs_;
  std::vector<double> resets_;
  std::shared_ptr<sim::TimeStamps> stamps_;
  std::vector<std::string> stampTexts_;
  size_t steps_ = 0;
};

// The named parameters of the block's profile as run, by their keywords.
py::dict namedParams(const sim::Session& session, const std::vector<sim::ParamValue>& params) {
  py::dict named;
  if (session.profile() == nullptr) return named;
  for (const sim::NamedParam& param : session.profile()->namedParams())
    if (param.index < params.size()) named[py::str(param.keyword)] = params[param.index].value;
  return named;
}

class PlotCommand {
 public:
  // ownRows: the figure's rows, (name, value name, help) each.
  PlotCommand(const std::vector<std::string>& args,
              const std::vector<std::tuple<std::string, std::string, std::string>>& ownRows) {
    std::vector<sim::OptionRow> rows = sim::runOptionRows(options_);
    for (const auto& [name, valueName, help] : ownRows)
      rows.push_back({.name = name,
                      .valueName = valueName,
                      .help = help,
                      .group = GROUP_FIGURE,
                      .read = [this, name](const std::string& v) { values_[name] = v; }});
    rows.push_back(sim::helpRow(GROUP_FIGURE));
    rows.push_back(sim::versionRow(GROUP_FIGURE));
    sim::CommandLineRules rules;
    rules.scan.strayHint = "(a file is given as --input FILE)";
    rules.argumentsRequired = true;
    rules.check = [this](const std::set<std::string>& given, const std::vector<std::string>&) {
      sim::checkRunOptions(options_, given);
      if (!options_.input) throw sim::UsageError("--input FILE is required");
    };
    read_ = sim::readCommandLine(programText(), rows, rules, args);
  }

  std::string action() const {
    switch (read_.action) {
      case sim::ReadCommandLine::Action::Help:
        return "help";
      case sim::ReadCommandLine::Action::Version:
        return "version";
      case sim::ReadCommandLine::Action::UsageError:
        return "usage";
      case sim::ReadCommandLine::Action::Run:
        break;
    }
    return "run";
  }
  const std::string& text() const { return read_.text; }
  const std::map<std::string, std::string>& values() const { return values_; }
  const sim::RunOptions& options() const { return options_; }
  bool timed() const {
    return read_.given.count("--sample-time") > 0 || read_.given.count("--offset") > 0;
  }

  // The run, into a figure file named figure (checked apart from the
  // inputs); a dict of status, err and, when it succeeded, the signals.
  py::dict run(const std::string& defaultBlock, const std::string& figure) {
    sim::installCrashReport(PROGRAM);
    sim::allowInterruptHandlers();
    sim::catchInterrupts();
    std::ostringstream err;
    const auto warn = [&err](long step, const std::string& text) {
      err << PROGRAM << ": warning: ";
      if (step > 0) err << "step " << step << ": ";
      err << text << '\n';
    };
    py::dict result;
    static const FigureSpelling figureSpelling;
    std::unique_ptr<sim::FileRun> run;
    sim::RunOptions options = options_;
    if (options.layout.timeColumn) options.layout.timeStamps = std::make_shared<sim::TimeStamps>();
    try {
      run = std::make_unique<sim::FileRun>(
          options, options.block.empty() ? defaultBlock : options.block, warn, figureSpelling);
      run->openInputs({{"--output", figure, true}});
      sim::Session& session = run->setUp(true);
      session.declareWork();
      run->start();
      const BlockRecord* S = session.host().record();
      const PortLayout input = portLayout(session.host().inputDims(0), S->inputPorts[0].dataType,
                                          S->inputPorts[0].complexSignal == CPLX_YES);
      const PortLayout output =
          portLayout(session.host().outputDims(0), S->outputPorts[0].dataType, false);
      Recording recording(input, output, session, run->timeStamps());
      run->runSteps(recording);
      session.finish();
      result["x"] = recording.inputs();
      result["y"] = recording.outputs();
      result["reset"] = recording.resets();
      result["stamps"] = recording.stamps();
      result["names"] = session.names().columns;
      result["time_name"] = session.names().stamps;
      result["named"] =
          namedParams(session, sim::paramValues(options_.params, sim::defaultProfile()));
      result["status"] = sim::interruptSignal() != 0
                             ? sim::reportInterrupt(PROGRAM, run->steps(), err)
                             : sim::EXIT_OK;
    } catch (...) {
      result["status"] =
          sim::reportFailure(PROGRAM, std::current_exception(), run ? run->steps() : 0, err);
    }
    result["err"] = err.str();
    return result;
  }

 private:
  sim::RunOptions options_;
  std::map<std::string, std::string> values_;
  sim::ReadCommandLine read_;
};

}  // namespace

void definePlotCommand(py::module_& module) {
  py::class_<PlotCommand>(module, "PlotCommand",
                          "plenvask-plot's command line, and its run without the drawing.")
      .def(py::init<const std::vector<std::string>&,
                    const std::vector<std::tuple<std::string, std::string, std::string>>&>(),
           py::arg("args"), py::arg("own_rows"))
      .def_property_readonly("action", &PlotCommand::action,
                             "run, help, version or usage (an error)")
      .def_property_readonly("text", &PlotCommand::text,
                             "The help, the version or the usage error's text")
      .def_property_readonly("values", &PlotCommand::values,
                             "The figure's own options as given, by name")
      .def_property_readonly("frames", [](const PlotCommand& c) { return c.options().frames; })
      .def_property_readonly("sample_time",
                             [](const PlotCommand& c) { return c.options().sampleTime; })
      .def_property_readonly("offset", [](const PlotCommand& c) { return c.options().offsetTime; })
      .def_property_readonly("timed", &PlotCommand::timed,
                             "--sample-time or --offset was given: the figure is against time")
      .def("run", &PlotCommand::run, py::arg("default_block"), py::arg("figure"),
           "Runs the simulation: a dict of status, err and the signals x, y, reset and the "
           "block's named parameters.")
      .def_static(
          "usage_error", [](const std::string& text) { return sim::usageErrorText(PROGRAM, text); },
          py::arg("text"), "A usage error's text, with the hint");
}

}  // namespace plenvask::binding
