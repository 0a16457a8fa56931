// A run that continues a saved state takes the settings it was not given
// from the state; those it was given must agree with it, which the session
// checks once the block is set up.
#ifndef PLENVASK_SIM_RUN_RESUME_SETTINGS_H
#define PLENVASK_SIM_RUN_RESUME_SETTINGS_H

#include <set>
#include <string>

#include "sim/options/run_options.h"
#include "sim/profiles/block_profile.h"
#include "sim/state/state_file.h"

namespace plenvask::sim {

// Refuses, before any of its settings is used, a state that the block at
// blockPath did not save (checkSavedBlock), whose sample time and offset
// --sample-time and --offset would refuse, with their text, or after whose
// steps no step can be counted (checkStepRoom): InputError "NAME: ...".
void checkResumedState(const SavedState& state, const std::string& name,
                       const std::string& blockPath);

// given: the options on the command line, by name; name: the state's file,
// for messages; profile: the block's, null for a block without one. The
// state's column names pick a header's columns unless --columns picks them.
void takeSettingsFrom(const SavedState& state, const std::string& name,
                      const std::set<std::string>& given, const BlockProfile* profile,
                      RunOptions& options);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_RUN_RESUME_SETTINGS_H
