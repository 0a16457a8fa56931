// Files opened while a standard stream is closed must not take its place.
#ifndef PLENVASK_SIM_BASE_STANDARD_STREAMS_H
#define PLENVASK_SIM_BASE_STANDARD_STREAMS_H

namespace plenvask::sim {

// fd moved above the standard streams' descriptors (0, 1 and 2), so that a
// file opened while one of them is closed is not taken for it; a negative fd
// stays negative, with errno kept.
int aboveStandardStreams(int fd);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_STANDARD_STREAMS_H
