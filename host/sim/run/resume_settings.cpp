// The settings of a continued run: the command line's, else the state's.
#include "sim/run/resume_settings.h"

#include "sim/base/errors.h"
#include "sim/base/number_text.h"
#include "sim/base/sample_time.h"
#include "sim/run/session.h"
#include "sim/state/state_match.h"

namespace plenvask::sim {

namespace {

// Vets a saved state and fills the options of the run that continues it. checkResumedState only
// checks; takeSettingsFrom then copies each setting whose option is not among the given names.
// Block parameters go through takeParams, which looks at the parsed parameters instead of the
// option names.
bool givenAny(const std::set<std::string>& given, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (given.count(name) > 0) return true;
  return false;
}

// A given list stands whole. With nothing named, or no profile to tell the names, all saved values
// become the list. Otherwise only gaps are filled: with index 0 named and 4 and 8 saved, a named
// parameter of index 1 takes 8 and index 0 keeps its given value.
void takeParams(const SavedState& state, const BlockProfile* profile, GivenParams& params) {
  if (params.list) return;
  if (params.named.empty() || profile == nullptr) {
    std::vector<std::string> texts;
    for (double value : state.params) texts.push_back(formatDouble(value));
    params.list = std::move(texts);
    return;
  }
  for (const NamedParam& param : profile->namedParams())
    if (param.index < state.params.size() && params.named.count(param.index) == 0)
      params.named[param.index] = {param.option, formatDouble(state.params[param.index])};
}

}  // namespace

void checkResumedState(const SavedState& state, const std::string& name,
                       const std::string& blockPath) {
  checkSavedBlock(state.blockName, blockPath, name);
  // checkSavedBlock is handed the name itself; a runtime_error from these checks gets it in front
  // here.
  try {
    checkSampleTime(state.sampleTime, formatDouble(state.sampleTime), state.offsetTime,
                    formatDouble(state.offsetTime));
    // Room for the first step the run may make.
    checkStepRoom(state.steps, 1);
  } catch (const std::runtime_error& error) {
    throw InputError(name + ": " + error.what());
  }
}

void takeSettingsFrom(const SavedState& state, const std::string& name,
                      const std::set<std::string>& given, const BlockProfile* profile,
                      RunOptions& options) {
  takeParams(state, profile, options.params);
  if (!givenAny(given, {"--dims"})) options.dims = state.dataDims;
  if (!givenAny(given, {"--frames"})) options.frames = state.frames;
  if (!givenAny(given, {"--complex"})) options.complex = state.complex;
  // Three options set the one type, so any of them keeps the state's out.
  if (!givenAny(given, {"--data-type", "--single", "--double"})) options.dataType = state.dataType;
  if (!givenAny(given, {"--reset-type"}) && state.hasReset) options.resetType = state.resetType;
  if (!givenAny(given, {"--sample-time"})) {
    // Number and text change together, or they would tell different times.
    options.sampleTime = state.sampleTime;
    options.sampleTimeText = formatDouble(state.sampleTime);
  }
  if (!givenAny(given, {"--offset"})) {
    options.offsetTime = state.offsetTime;
    options.offsetText = formatDouble(state.offsetTime);
  }
  if (!givenAny(given, {"--no-accuracy-check"})) options.accuracyCheck = state.accuracyCheck;
  if (options.layout.columns.empty()) {
    options.layout.stateColumns = state.names.columns;
    options.layout.stateName = name;
  }
}

}  // namespace plenvask::sim
