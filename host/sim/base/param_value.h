// A dialog parameter as a front end was given it.
#ifndef PLENVASK_SIM_BASE_PARAM_VALUE_H
#define PLENVASK_SIM_BASE_PARAM_VALUE_H

#include <string>

namespace plenvask::sim {

// A dialog parameter, and how the front end was given it, to name it when
// the block refuses it.
struct ParamValue {
  double value = 0.0;
  std::string label;  // "--running 2", "parameter 2 (--param 5)"; empty: the block's text alone
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_PARAM_VALUE_H
