// The profiles the host knows, by the names of their blocks.
#include "sim/profiles/block_profile.h"

#include "sim/engine/plugin_library.h"

namespace plenvask::sim {

// Each profile's file defines its accessor; a profile is registered by its
// line here and in the list below.
const BlockProfile& melquarventProfile();
const BlockProfile& runningMeanProfile();

std::vector<double> BlockProfile::defaultParams() const {
  std::vector<double> values;
  for (const NamedParam& param : namedParams()) {
    if (param.index >= values.size()) values.resize(param.index + 1, 0.0);
    values[param.index] = param.defaultValue;
  }
  return values;
}

const std::vector<const BlockProfile*>& knownProfiles() {
  static const std::vector<const BlockProfile*> profiles = {&melquarventProfile(),
                                                            &runningMeanProfile()};
  return profiles;
}

const BlockProfile* profileNamed(const std::string& name) {
  for (const BlockProfile* profile : knownProfiles())
    if (profile->name() == name) return profile;
  return nullptr;
}

const BlockProfile* profileOfFile(const std::string& path) {
  return profileNamed(pluginNameOf(path));
}

}  // namespace plenvask::sim
