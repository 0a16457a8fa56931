// Whether a saved state is one a session may continue: the first setting
// in which the two differ, named as the front end writes it.
#ifndef PLENVASK_SIM_STATE_STATE_MATCH_H
#define PLENVASK_SIM_STATE_STATE_MATCH_H

#include <string>

#include "sim/base/errors.h"
#include "sim/profiles/block_profile.h"
#include "sim/state/state_file.h"

namespace plenvask::sim {

// "--fcn 0; this run has --fcn 1": the first difference between the saved
// state and the session's own (here), the saved one first; empty when none.
// profile names the dialog parameters (null: by their places).
std::string firstDifference(const SavedState& saved, const SavedState& here,
                            const BlockProfile* profile, const Spelling& spelling);

// InputError "NAME: the state was saved with DIFFERENCE" (firstDifference's).
InputError stateRefusal(const std::string& name, const std::string& difference);

// Refuses (stateRefusal) a state that the block at blockPath did not save,
// "the block A; this run has the block B": checked before the block is set
// up with the state's parameters, which are another block's.
void checkSavedBlock(const std::string& savedBlock, const std::string& blockPath,
                     const std::string& name);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_STATE_STATE_MATCH_H
