// The extension module plenvask._plenvask: the simulation host over NumPy
// arrays, the block's named parameters, and plenvask-plot's command.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "binding/plot_command.h"
#include "binding/python_errors.h"
#include "binding/session_binding.h"
#include "sim/number_text.h"
#include "sim/profiles/block_profile.h"
#include "sim/version.h"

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

}  // namespace

PYBIND11_MODULE(_plenvask, module) {
  module.doc() = "The simulation host of Plenvask blocks, over NumPy arrays.";
  module.attr("__version__") = plenvask::sim::PROJECT_VERSION;
  module.attr("BUILD_BLOCK_PATH") = PLENVASK_BUILD_BLOCK_PATH;
  plenvask::binding::registerTranslators();
  plenvask::binding::defineSession(module);
  plenvask::binding::definePlotCommand(module);
  module.def("named_params", &namedParams,
             "The block's named parameters: (keyword, index, names) each; names maps a "
             "choice's names to values, empty for a flag.");
  module.def(
      "default_params", [] { return plenvask::sim::defaultProfile().defaultParams(); },
      "The block's dialog parameters when none is given.");
  module.def("data_type_from_name", &dataTypeFromName, py::arg("name"),
             "The host data type id of a type name (double, single, int8, ...), or None.");
}
