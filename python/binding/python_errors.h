// The host's failures as the package's Python exceptions and warnings.
#ifndef PLENVASK_BINDING_PYTHON_ERRORS_H
#define PLENVASK_BINDING_PYTHON_ERRORS_H

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "binding/array_session.h"

namespace plenvask::binding {

// Raises plenvask.BlockError(text, step) (step 0: None) as the pending
// Python error and returns the exception to throw for it.
pybind11::error_already_set blockError(const std::string& text, long step);

// Passes each warning to warn(step or None, text). Throws
// pybind11::error_already_set when warn raises (a filter set to "error").
void passWarnings(const std::vector<BlockWarningText>& warnings, const pybind11::object& warn);

// Turns the simulation host's exceptions into Python ones: SimulationError
// into BlockError (with the parameter it refused, for a ParameterError),
// UsageError and InputError into ValueError, LoadError into OSError.
void registerTranslators();

}  // namespace plenvask::binding

#endif  // PLENVASK_BINDING_PYTHON_ERRORS_H
