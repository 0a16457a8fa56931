// The extension module plenvask._plenvask: the simulation host over NumPy
// arrays, and the host's signal-file readers.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "binding/python_errors.h"
#include "binding/session_binding.h"
#include "binding/signal_reading.h"
#include "sim/number_text.h"

namespace py = pybind11;

namespace {

py::array_t<double> readSignal(const std::string& path, size_t width, bool complex,
                               int32_t dataType, size_t maxSteps) {
  plenvask::binding::SignalSteps signal =
      plenvask::binding::readSignalFile(path, width, complex, dataType, maxSteps);
  const size_t parts = signal.width * (complex ? 2 : 1);
  py::array_t<double> values({signal.steps, parts});
  std::copy(signal.parts.begin(), signal.parts.end(), values.mutable_data());
  return values;
}

py::array_t<double> readReset(const std::string& path, size_t steps, int32_t dataType) {
  const std::vector<double> read = plenvask::binding::readResetFile(path, steps, dataType);
  py::array_t<double> values(read.size());
  std::copy(read.begin(), read.end(), values.mutable_data());
  return values;
}

std::optional<int32_t> dataTypeFromName(const std::string& name) {
  return plenvask::sim::dataTypeFromName(name);
}

}  // namespace

PYBIND11_MODULE(_plenvask, module) {
  module.doc() = "The simulation host of Plenvask blocks, over NumPy arrays.";
  module.attr("__version__") = PLENVASK_VERSION;
  module.attr("BUILD_BLOCK_PATH") = PLENVASK_BUILD_BLOCK_PATH;
  plenvask::binding::registerTranslators();
  plenvask::binding::defineSession(module);
  module.def("read_signal", &readSignal, py::arg("path"), py::arg("width"), py::arg("complex"),
             py::arg("data_type"), py::arg("max_steps"),
             "Every step of a signal file (\"-\": standard input) as a (steps, parts) float64 "
             "array, (re, im) pairs when complex; width 0 takes the first line's.");
  module.def("read_reset", &readReset, py::arg("path"), py::arg("steps"), py::arg("data_type"),
             "The values of a reset file for the given number of steps, as float64.");
  module.def("data_type_from_name", &dataTypeFromName, py::arg("name"),
             "The host data type id of a type name (double, single, int8, ...), or None.");
}
