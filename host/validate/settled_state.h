// The attributes a block's ports and work vectors end with once propagation
// and the work widths are settled, and their comparison.
#ifndef PLENVASK_VALIDATE_SETTLED_STATE_H
#define PLENVASK_VALIDATE_SETTLED_STATE_H

#include <cstdint>
#include <string>
#include <vector>

#include "plenvask/block_record.h"

namespace plenvask::validate {

struct PortAttributes {
  int32_t width = 0, numDims = 0;
  std::vector<int32_t> dims;
  int32_t dataType = 0, complexSignal = 0, frameData = 0;
  double sampleTime = 0.0, offsetTime = 0.0;
};

struct WorkVectorAttributes {
  int32_t width = 0, dataType = 0, complexSignal = 0;
  std::string name;
};

struct SettledState {
  std::vector<PortAttributes> inputs, outputs;
  int32_t numWorkVectors = 0;
  std::vector<WorkVectorAttributes> workVectors;
};

SettledState captureSettled(const BlockRecord* S);

// The first attribute in which actual differs from expected, as a sentence;
// empty when they agree. Times are compared bit for bit.
std::string firstDifference(const SettledState& expected, const SettledState& actual);

// "width 12, dims [4 x 3]".
std::string describeShape(int32_t width, int32_t numDims, const std::vector<int32_t>& dims);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_SETTLED_STATE_H
