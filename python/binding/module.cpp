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
#include "sim/base/reset_value.h"
#include "sim/base/version.h"
#include "sim/engine/plugin_library.h"
#include "sim/profiles/block_profile.h"

namespace py = pybind11;

namespace {

std::optional<int32_t> dataTypeFromName(const std::string& name) {
  return plenvask::sim::dataTypeFromName(name);
}

// The project's block's named parameters: keyword, index and, for a choice,
// its values by name (empty for a flag).
py::list namedParams() {
  py::list params;
  for (const plenvask::sim::NamedParam& param : plenvask::sim::defaultProfile().namedParams()) {
    py::dict names;
    for (const auto& [name, value] : param.names) names[py::str(name)] = value;
    params.append(py::make_tuple(param.keyword, param.index, names));
  }
  return params;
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
  module.def("named_params", &namedParams,
             "The block's named parameters: (keyword, index, names) each; names maps a "
             "choice's names to values, empty for a flag.");
  module.def(
      "default_params", [] { return plenvask::sim::defaultProfile().defaultParams(); },
      "The block's dialog parameters when none is given.");
  module.def(
      "has_profile",
      [](const std::string& path) {
        return plenvask::sim::profileNamed(plenvask::sim::pluginNameOf(path)) != nullptr;
      },
      py::arg("path"),
      "Whether the host knows the block of this file, its named parameters and defaults among "
      "them: a block it does not know gets only the parameters given.");
  module.def("reset_value", &resetValue, py::arg("value"), py::arg("data_type"),
             "A reset value (an int or a float) as the reset input's type holds it, or None "
             "when the type cannot hold it.");
  module.def("data_type_from_name", &dataTypeFromName, py::arg("name"),
             "The host data type id of a type name (double, single, int8, ...), or None.");
}
