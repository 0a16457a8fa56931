// A script for the host's services: which of them the host offers and what
// each call answers. Without one, the host offers every service and each
// call that it can serve answers 1. Tests script refusals with it.
#ifndef PLENVASK_KIT_SERVICE_SCRIPT_H
#define PLENVASK_KIT_SERVICE_SCRIPT_H

#include <cstdint>

namespace plenvask::kit {

enum class Service {
  SetNumInputPorts,
  SetNumOutputPorts,
  SetNumWorkVectors,
  SetInputDims,
  SetOutputDims,
  WriteText,
  WriteNameValue,
};
inline constexpr int SERVICE_COUNT = 7;
const char* serviceName(Service service);

class ServiceScript {
 public:
  virtual ~ServiceScript() = default;
  // Whether the host offers the service (its slot is filled); read whenever
  // the host installs its services.
  virtual bool present(Service service) const = 0;
  // The answer of the service's next call that the host can serve (0
  // refuses it); called once per such call.
  virtual int32_t answer(Service service) = 0;
};

}  // namespace plenvask::kit

#endif  // PLENVASK_KIT_SERVICE_SCRIPT_H
