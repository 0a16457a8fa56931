// The sample times the host can give a port: 0 (continuous) or a positive
// finite period, with an offset that is finite, not negative and, for a
// period, smaller than it (a continuous time has offset 0).
#ifndef PLENVASK_SIM_BASE_SAMPLE_TIME_H
#define PLENVASK_SIM_BASE_SAMPLE_TIME_H

#include <string>

namespace plenvask::sim {

// Throws UsageError naming the setting (sampleTimeName or offsetName: how
// the front end calls it) and the text it was given when the pair is none
// of those.
void checkSampleTime(double sampleTime, const std::string& sampleTimeText, double offset,
                     const std::string& offsetText,
                     const std::string& sampleTimeName = "--sample-time",
                     const std::string& offsetName = "--offset");

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_SAMPLE_TIME_H
