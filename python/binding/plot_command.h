// The module's PlotCommand class: plenvask-plot's command line and run,
// which the host's plot command does, with the run's signals as NumPy
// arrays for the package's plotting program to draw.
#ifndef PLENVASK_BINDING_PLOT_COMMAND_H
#define PLENVASK_BINDING_PLOT_COMMAND_H

#include <pybind11/pybind11.h>

namespace plenvask::binding {

void definePlotCommand(pybind11::module_& module);

}  // namespace plenvask::binding

#endif  // PLENVASK_BINDING_PLOT_COMMAND_H
