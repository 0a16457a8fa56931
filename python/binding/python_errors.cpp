// Python exceptions and warnings for the host's failures and the block's warnings.
#include "binding/python_errors.h"

#include "sim/base/errors.h"
#include "sim/run/session.h"

namespace py = pybind11;

namespace plenvask::binding {

namespace {

// Steps count from 1, so 0 becomes None. Both arms are py::object to give the conditional one
// type.
py::object stepOrNone(long step) {
  return step > 0 ? py::object(py::int_(step)) : py::object(py::none());
}

}  // namespace

py::error_already_set blockError(const std::string& text, long step) {
  const py::object type = py::module_::import("plenvask._errors").attr("BlockError");
  const py::object error = type(text, stepOrNone(step));
  // The constructor of error_already_set takes over the pending Python error, so one must be set
  // just before it.
  PyErr_SetObject(type.ptr(), error.ptr());
  return py::error_already_set();
}

// When warn raises, the loop stops there and the later warnings of this list are not passed on.
void passWarnings(const std::vector<BlockWarningText>& warnings, const py::object& warn) {
  for (const BlockWarningText& warning : warnings) warn(stepOrNone(warning.step), warning.text);
}

void registerTranslators() {
  // An exception that no handler below matches leaves this function again, and pybind11 then
  // offers it to the next translator.
  py::register_exception_translator([](std::exception_ptr pending) {
    try {
      if (pending) std::rethrow_exception(pending);
    } catch (const sim::ParameterError& error) {
      const py::object type = py::module_::import("plenvask._errors").attr("BlockError");
      // The index counts from 0 and Python is told it from 1: index 2 arrives as 3. The step is
      // None, as no step is involved.
      const py::object raised =
          type(error.blockText(), py::none(), static_cast<long>(error.index()) + 1);
      PyErr_SetObject(type.ptr(), raised.ptr());
    } catch (const sim::SimulationError& error) {
      // A translator has to leave the error pending, not throw it, so restore() hands it back to
      // Python.
      blockError(error.what(), 0).restore();
    } catch (const sim::UsageError& error) {
      PyErr_SetString(PyExc_ValueError, error.what());
    } catch (const sim::InputError& error) {
      PyErr_SetString(PyExc_ValueError, error.what());
    } catch (const LoadError& error) {
      PyErr_SetString(PyExc_OSError, error.what());
    } catch (const sim::ResourceError& error) {
      // The host could not get the memory a run needs.
      PyErr_SetString(PyExc_MemoryError, error.what());
    }
  });
}

}  // namespace plenvask::binding
