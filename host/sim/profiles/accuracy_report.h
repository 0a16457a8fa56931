// The accuracy warnings: the host's reference checked at every step, the
// first few differences told, the rest counted at the end.
#ifndef PLENVASK_SIM_PROFILES_ACCURACY_REPORT_H
#define PLENVASK_SIM_PROFILES_ACCURACY_REPORT_H

#include <string>
#include <vector>

#include "sim/base/output_shape.h"
#include "sim/profiles/accuracy_check.h"
#include "sim/profiles/block_profile.h"

namespace plenvask::sim {

// The differences told one by one; the rest are counted at the end.
inline constexpr long ACCURACY_TOLD = 3;
// The end's count of the differences beyond those told: "the accuracy
// check found 2 more channels whose output differs from the accurate
// reference".
std::string moreDifferencesText(long more);

class AccuracyReport : public StepCheck {
 public:
  // turnOff and toDouble: how the front end writes the settings that turn
  // the check off and that make the ports double precision.
  AccuracyReport(const AccuracySetup& setup, const OutputShape& output, std::string turnOff,
                 std::string toDouble, WarningSink warn);
  void steps(long first, size_t count, const PortSteps& data, const uint8_t* resets,
             const PortSteps& output) override;
  // Tells how many differences were found beyond those told.
  void finish() override;
  std::vector<double> state() const override;
  void restore(const std::vector<double>& state) override;

 private:
  std::string cause(const AccuracyFinding& finding) const;

  AccuracyCheck check_;
  bool single_;
  std::string toDouble_;
  OutputShape output_;
  std::string turnOff_;
  WarningSink warn_;
  std::vector<AccuracyFinding> findings_;
  long found_ = 0;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_PROFILES_ACCURACY_REPORT_H
