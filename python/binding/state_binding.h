// The module's reading and writing of state files, the format plenvask-sim
// writes with --save-state.
#ifndef PLENVASK_BINDING_STATE_BINDING_H
#define PLENVASK_BINDING_STATE_BINDING_H

#include <pybind11/pybind11.h>

namespace plenvask::binding {

void defineStateFiles(pybind11::module_& module);

}  // namespace plenvask::binding

#endif  // PLENVASK_BINDING_STATE_BINDING_H
