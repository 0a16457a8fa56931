// Sample time and offset checked before the block is given them.
#include "sim/base/sample_time.h"

#include <cmath>

#include "sim/base/errors.h"
#include "sim/base/quoted_value.h"

namespace plenvask::sim {

// Refuses a bad pair by throwing, period first, so that the offset tests below can rely on a
// sample time that is 0 or positive and finite. A pair that passes returns without a result.
void checkSampleTime(double sampleTime, const std::string& sampleTimeText, double offset,
                     const std::string& offsetText, const std::string& sampleTimeName,
                     const std::string& offsetName) {
  // Stated as what is allowed and then negated, so that NaN, which fails every comparison here, is
  // refused too.
  if (!(sampleTime == 0.0 || (sampleTime > 0.0 && std::isfinite(sampleTime))))
    throw UsageError(sampleTimeName +
                     ": expected 0 (continuous) or a positive finite number, found " +
                     quotedValue(sampleTimeText));
  if (sampleTime == 0.0 && offset != 0.0)
    throw UsageError(offsetName + ": a continuous sample time (0) takes offset 0, found " +
                     quotedValue(offsetText));
  // The offset must stay below one period: with a sample time of 0.1, 0.05 passes and 0.1 is
  // refused.
  if (sampleTime > 0.0 && !(offset >= 0.0 && offset < sampleTime))
    throw UsageError(offsetName +
                     ": expected a number of at least 0 and smaller than the sample time, found " +
                     quotedValue(offsetText));
}

}  // namespace plenvask::sim
