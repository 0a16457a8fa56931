// The extension module plenvask._plenvask: the simulation host over NumPy
// arrays, the block's named parameters, and plenvask-plot's command.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "binding/plot_command.h"
#include "binding/python_errors.h"
#include "binding/session_binding.h"
#include "binding/state_binding.h"
#include "sim/base/number_text.h"
#include "sim/base/output_shape.h"
#include "sim/base/reset_value.h"
#include "sim/base/version.h"
#include "sim/engine/plugin_library.h"
#include "sim/profiles/accuracy_report.h"
#include "sim/profiles/block_profile.h"
#include "sim/run/session.h"

namespace py = pybind11;

namespace {

std::optional<int32_t> dataTypeFromName(const std::string& name) {
  return plenvask::sim::dataTypeFromName(name);
}

// The named parameters of the block of a library file: keyword, index and,
// for a choice, its values by name (empty for a flag); none without a profile.
py::list namedParams(const std::string& path) {
  py::list params;
  const plenvask::sim::BlockProfile* profile = plenvask::sim::profileOfFile(path);
  if (profile == nullptr) return params;
  for (const plenvask::sim::NamedParam& param : profile->namedParams()) {
    py::dict names;
    for (const auto& [name, value] : param.names) names[py::str(name)] = value;
    params.append(py::make_tuple(param.keyword, param.index, names));
  }
  return params;
}

std::vector<double> defaultParams(const std::string& path) {
  const plenvask::sim::BlockProfile* profile = plenvask::sim::profileOfFile(path);
  return profile != nullptr ? profile->defaultParams() : std::vector<double>{};
}

std::string outputLabel(const std::string& path, const std::vector<double>& params) {
  const plenvask::sim::BlockProfile* profile = plenvask::sim::profileOfFile(path);
  return profile != nullptr ? profile->outputLabel(params) : "output";
}

// A port's dimensions from a step shape: (W), (rows, columns) or () for one.
plenvask::kit::Dims stepDims(const std::vector<int32_t>& shape) {
  return shape.size() == 2 ? plenvask::kit::Dims::matrix(shape[0], shape[1])
                           : plenvask::kit::Dims::vector(shape.empty() ? 1 : shape[0]);
}

// The name of an output element as the host's messages and tables give it:
// y3, or y(2,1) for an output of (rows, columns).
std::string outputElementName(const std::vector<int32_t>& shape, size_t element) {
  return plenvask::sim::outputElementName(stepDims(shape), element);
}

// The same of a data input's element: x3, or x(2,1).
std::string inputElementName(const std::vector<int32_t>& dims, size_t element) {
  return plenvask::sim::inputElementName(stepDims(dims), element);
}

// A reset value as the reset input's type holds it, by the host's one rule;
// None when the type cannot hold it. Integers are taken exactly.
std::optional<double> resetValue(const py::handle& value, int32_t dataType) {
  if (PyFloat_Check(value.ptr()))
    return plenvask::sim::resetValueInType(PyFloat_AsDouble(value.ptr()), dataType);
  const py::int_ integer(py::reinterpret_borrow<py::object>(value));
  int overflow = 0;
  const long long held = PyLong_AsLongLongAndOverflow(integer.ptr(), &overflow);
  if (overflow == 0) return plenvask::sim::resetValueInType(static_cast<int64_t>(held), dataType);
  if (overflow < 0) return std::nullopt;
  const unsigned long long large = PyLong_AsUnsignedLongLong(integer.ptr());
  if (PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  return plenvask::sim::resetValueInType(static_cast<uint64_t>(large), dataType);
}

}  // namespace

PYBIND11_MODULE(_plenvask, module) {
  module.doc() = "The simulation host of Plenvask blocks, over NumPy arrays.";
  module.attr("__version__") = plenvask::sim::PROJECT_VERSION;
  module.attr("BUILD_BLOCK_PATH") = PLENVASK_BUILD_BLOCK_PATH;
  plenvask::binding::registerTranslators();
  plenvask::binding::defineSession(module);
  plenvask::binding::defineStateFiles(module);
  plenvask::binding::definePlotCommand(module);
  module.def("named_params", &namedParams, py::arg("path"),
             "The named parameters of the block of this file: (keyword, index, names) each; "
             "names maps a choice's names to values, empty for a flag; none for a block the "
             "host has no profile of.");
  module.def("default_params", &defaultParams, py::arg("path"),
             "The dialog parameters of the block of this file when none is given (none for a "
             "block the host has no profile of).");
  module.def(
      "has_profile",
      [](const std::string& path) { return plenvask::sim::profileOfFile(path) != nullptr; },
      py::arg("path"),
      "Whether the host knows the block of this file, its named parameters and defaults among "
      "them: a block it does not know gets only the parameters given.");
  module.def("block_name", &plenvask::sim::pluginNameOf, py::arg("path"),
             "The name the host gives the block of this file: its name without the suffix.");
  module.def("output_label", &outputLabel, py::arg("path"), py::arg("params"),
             "What the output of the block of this file holds with these dialog parameters, "
             "for a figure's label (\"running variance\"); \"output\" for a block the host "
             "has no profile of.");
  module.def("output_element_name", &outputElementName, py::arg("shape"), py::arg("element"),
             "The name of element (column-major, from 0) of an output of this step shape, as "
             "the host's messages give it: y3, or y(2,1) for (rows, columns).");
  module.def("input_element_name", &inputElementName, py::arg("dims"), py::arg("element"),
             "The name of element (column-major, from 0) of a data input of these dimensions "
             "(a width, or rows and columns), as the host's messages give it: x3, or x(2,1).");
  module.def("first_nan_text", &plenvask::sim::firstNaNText, py::arg("element"),
             "The warning of the data input's first NaN, in the input's element named.");
  module.attr("ACCURACY_TOLD") = plenvask::sim::ACCURACY_TOLD;
  module.def("more_differences_text", &plenvask::sim::moreDifferencesText, py::arg("more"),
             "The accuracy check's closing count of the differences beyond those told.");
  module.def("reset_value", &resetValue, py::arg("value"), py::arg("data_type"),
             "A reset value (an int or a float) as the reset input's type holds it, or None "
             "when the type cannot hold it.");
  module.def("data_type_from_name", &dataTypeFromName, py::arg("name"),
             "The host data type id of a type name (double, single, int8, ...), or None.");
}
