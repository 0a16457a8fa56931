// The profile of running_mean, the example block an installed platform
// builds: it takes no dialog parameters and has no reset input.
#include "sim/profiles/block_profile.h"

namespace plenvask::sim {

namespace {

class RunningMeanProfile : public BlockProfile {
 public:
  const std::string& name() const override { return name_; }
  const std::vector<NamedParam>& namedParams() const override { return params_; }
  std::string outputLabel(const std::vector<double>&) const override { return "running mean"; }

 private:
  std::string name_ = "running_mean";
  std::vector<NamedParam> params_;
};

}  // namespace

// Registered in block_profile.cpp.
const BlockProfile& runningMeanProfile() {
  static const RunningMeanProfile profile;
  return profile;
}

}  // namespace plenvask::sim
