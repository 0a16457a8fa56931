// The profile of melquarvent, the project's own block: the variance or the
// standard deviation of its input, running or not, with an optional reset
// input.
#ifndef PLENVASK_SIM_PROFILES_MELQUARVENT_PROFILE_H
#define PLENVASK_SIM_PROFILES_MELQUARVENT_PROFILE_H

#include "sim/profiles/block_profile.h"

namespace plenvask::sim {

const BlockProfile& melquarventProfile();

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_PROFILES_MELQUARVENT_PROFILE_H
