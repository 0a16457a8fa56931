// An output writer that formats and writes on a thread of its own, so that
// turning values into text overlaps the block's steps. The steps reach the
// inner writer in order; its errors come back at a later write or at finish.
#ifndef PLENVASK_SIM_OUTPUT_THREADED_WRITER_H
#define PLENVASK_SIM_OUTPUT_THREADED_WRITER_H

#include <memory>

#include "sim/output/output_writer.h"

namespace plenvask::sim {

std::unique_ptr<OutputWriter> makeThreadedWriter(std::unique_ptr<OutputWriter> inner,
                                                 const OutputShape& shape);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OUTPUT_THREADED_WRITER_H
