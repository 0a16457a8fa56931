// The module's Session class: a block session driven over NumPy arrays.
#ifndef PLENVASK_BINDING_SESSION_BINDING_H
#define PLENVASK_BINDING_SESSION_BINDING_H

#include <pybind11/pybind11.h>

namespace plenvask::binding {

void defineSession(pybind11::module_& module);

}  // namespace plenvask::binding

#endif  // PLENVASK_BINDING_SESSION_BINDING_H
