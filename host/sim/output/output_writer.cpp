// A port's step handed to a writer of doubles.
#include "sim/output/output_writer.h"

#include "plenvask/host_constants.h"

namespace plenvask::sim {

void OutputWriter::writePort(long step, const PortSignal& port) {
  if (port.dataType == DTYPE_DOUBLE) return write(step, static_cast<const double*>(port.data));
  portValues_.resize(port.parts());
  loadParts(port, portValues_.data());
  write(step, portValues_.data());
}

}  // namespace plenvask::sim
