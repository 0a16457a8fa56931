// The profiles the host knows, by the names of their blocks.
#include "sim/profiles/block_profile.h"

#include "sim/profiles/melquarvent_profile.h"

namespace plenvask::sim {

const BlockProfile* profileNamed(const std::string& name) {
  for (const BlockProfile* profile : {&melquarventProfile()})
    if (profile->name() == name) return profile;
  return nullptr;
}

const BlockProfile& defaultProfile() {
  return melquarventProfile();
}

}  // namespace plenvask::sim
