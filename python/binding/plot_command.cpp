// plenvask-plot's command from Python: the host's command line and run, and
// the recorded ports turned into arrays.
#include "binding/plot_command.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>

#include "binding/port_layout.h"
#include "plot/plot_command.h"

namespace py = pybind11;

namespace plenvask::binding {

namespace {

// The numpy type of a port's elements.
py::dtype dtypeOf(const PortLayout& layout) {
  // DTYPE_SINGLE alone selects the 32-bit names; any other type id gets the 64-bit ones. The item
  // size has to agree with layout.elementBytes, because arrayOf copies whole steps of raw bytes
  // into an array of this type: a complex single is 8 bytes here and complex64 is 8 bytes too.
  const bool single = layout.dataType == DTYPE_SINGLE;
  if (layout.complex) return py::dtype(single ? "complex64" : "complex128");
  return py::dtype(single ? "float32" : "float64");
}

// A port's steps as an array (steps,) + the port's shape, in C order.
py::array arrayOf(const plot::RecordedPort& port, size_t steps) {
  const PortLayout layout = portLayout(port.dims, port.dataType, port.complex);
  // The step axis goes in front of the port's own axes: 5 steps of a 3-by-2 port give (5, 3, 2),
  // and 5 steps of a port of width 4 give (5, 4).
  std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(steps)};
  for (size_t size : layout.shape) shape.push_back(static_cast<py::ssize_t>(size));
  py::array result(dtypeOf(layout), shape);
  auto* to = static_cast<std::byte*>(result.mutable_data());
  // Steps lie back to back on both sides, so one offset rule serves the source and the target:
  // with 3-by-2 doubles a step is 48 bytes and step 2 starts at byte 96. port.bytes must hold at
  // least steps times stepBytes() bytes. Only the order within a step changes, which copyFromPort
  // does.
  for (size_t step = 0; step < steps; ++step)
    copyFromPort(layout, port.bytes.data() + step * layout.stepBytes(),
                 to + step * layout.stepBytes());
  return result;
}

// The switch has no default, and Run leaves it by break, so the return at the end serves Run and
// also gives the function a value on every path.
std::string actionName(sim::ReadCommandLine::Action action) {
  switch (action) {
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

// The Python side must look at status before it reads any signal: after a failed run the dict
// holds status and err and nothing else.
py::dict runOf(plot::PlotCommand& command) {
  const plot::PlotRun run = command.run();
  py::dict result;
  result["status"] = run.status;
  result["err"] = run.err;
  if (run.status != 0) return result;
  result["x"] = arrayOf(run.input, run.steps);
  result["y"] = arrayOf(run.output, run.steps);
  // Both arms are wrapped as py::object because the conditional operator needs one common type.
  // The array_t is built from a pointer without a base object, so it copies the values and does
  // not depend on run, which is gone when this function returns.
  result["reset"] = run.resets
                        ? py::object(py::array_t<double>(
                              static_cast<py::ssize_t>(run.resets->size()), run.resets->data()))
                        : py::object(py::none());
  result["block"] = run.block;
  result["params"] = run.params;
  result["stamps"] = run.stamps ? py::cast(*run.stamps) : py::object(py::none());
  result["names"] = run.names.columns;
  result["time_name"] = run.names.stamps;
  return result;
}

}  // namespace

// The lambdas here fetch members of figure() and options() when the property is read; the
// simulation itself runs only when Python calls run, which goes to runOf.
void definePlotCommand(py::module_& module) {
  py::class_<plot::PlotCommand>(module, "PlotCommand",
                                "plenvask-plot's command line, and its run without the drawing.")
      .def(py::init<const std::vector<std::string>&, std::string>(), py::arg("args"),
           py::arg("default_block"))
      .def_property_readonly(
          "action", [](const plot::PlotCommand& c) { return actionName(c.action()); },
          "run, help, version or usage (an error)")
      .def_property_readonly("text", &plot::PlotCommand::text,
                             "The help, the version or the usage error's text")
      .def_property_readonly(
          "output", [](const plot::PlotCommand& c) { return c.figure().output; },
          "The figure's file (--output)")
      .def_property_readonly(
          "title", [](const plot::PlotCommand& c) { return c.figure().title; },
          "The figure's title (--title), or None")
      .def_property_readonly(
          "size",
          [](const plot::PlotCommand& c) {
            // Width comes first, unlike an array shape, where rows would.
            return py::make_tuple(c.figure().width, c.figure().height);
          },
          "The figure's (width, height) in pixels (--size)")
      .def_property_readonly("frames",
                             [](const plot::PlotCommand& c) { return c.options().frames; })
      .def_property_readonly("sample_time",
                             [](const plot::PlotCommand& c) { return c.options().sampleTime; })
      .def_property_readonly("offset",
                             [](const plot::PlotCommand& c) { return c.options().offsetTime; })
      .def_property_readonly("timed", &plot::PlotCommand::timed,
                             "--sample-time or --offset was given: the figure is against time")
      .def("run", &runOf,
           "Runs the simulation: a dict of status and err and, when it succeeded, the signals "
           "x, y and reset, the block run and its dialog parameters (params).");
}

}  // namespace plenvask::binding
