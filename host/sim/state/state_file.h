// A simulation's state at a step, as a file: what the block was set up with,
// the step count, the contents of every work vector it declared and the
// state of the host's checks. plenvask-sim and the Python package write and
// read it through this one code: a versioned file of named fields, closed
// by a CRC-32, that a cut, corrupted or foreign file fails as a whole.
#ifndef PLENVASK_SIM_STATE_STATE_FILE_H
#define PLENVASK_SIM_STATE_STATE_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/block_host.h"
#include "sim/base/input_names.h"

namespace plenvask::sim {

// One work vector as the block declared it, and its contents.
struct SavedWorkVector {
  std::string name;
  int32_t width = 0;
  int32_t dataType = 0;
  bool complex = false;
  std::vector<std::byte> data;  // width elements of dataType, pairs when complex
};

struct SavedState {
  std::string blockName;      // the name the block was loaded under
  int32_t recordVersion = 0;  // the version the block stamped in its record
  std::vector<double> params;
  kit::Dims dataDims = kit::Dims::vector(1);
  bool frames = false, complex = false;
  int32_t dataType = 0;
  bool hasReset = false;
  int32_t resetType = 0;
  kit::Dims outputDims = kit::Dims::vector(1);
  int32_t outputType = 0;
  double sampleTime = 1.0, offsetTime = 0.0;
  bool accuracyCheck = false;  // whether the check ran; checkState is its state then
  long steps = 0;              // the steps made
  std::vector<SavedWorkVector> work;
  std::vector<double> checkState;
  // The data input's column names and stamp column, which a continued run
  // takes its columns by; none in a file of version 1.
  InputNames names;
};

// The format's version, which the writer writes; a reader reads this one and
// every one before it (version 1 has no names).
inline constexpr uint32_t STATE_FILE_VERSION = 2;

// The file's bytes.
std::string encodeState(const SavedState& state);
// Reads the bytes of a file; InputError "NAME: ..." names what is wrong
// (not a state file, another version, cut, corrupted, a field missing).
SavedState decodeState(std::string_view bytes, const std::string& name);

// Writes the file whole, through a temporary file of its own renamed over
// it (replaceFileWhole: a symlink is followed, a directory, FIFO, device or
// socket refused), or throws FileWriteError "cannot write 'PATH': REASON".
void writeStateFile(const std::string& path, const SavedState& state);
SavedState readStateFile(const std::string& path);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_STATE_STATE_FILE_H
