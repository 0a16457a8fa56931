// The process groups of the validator's checks. Each check's process leads
// a group of its own, which the validator ends as a whole: everything the
// block started goes with it. The validator is the reaper of its orphaned
// descendants, so that a process the block left behind is found, and an
// interrupt of the validator ends the group that is running before the
// validator itself ends, with every process that left the group.
#ifndef PLENVASK_VALIDATE_PROCESS_GROUP_H
#define PLENVASK_VALIDATE_PROCESS_GROUP_H

#include <sys/types.h>

namespace plenvask::validate::group {

// In the validator, before its first check: becomes the reaper of orphaned
// descendants and relays SIGINT, SIGTERM and SIGHUP to the running group.
void prepareValidator();

// In a check's process, right after fork: leads a new group, takes the
// default action on the relayed signals, and is killed if the validator
// (parent) ends first.
void enterOwnGroup(pid_t parent);

// The group an interrupt of the validator kills; 0 for none.
void setRunning(pid_t group);

// Kills every process left in the group and reaps those the validator
// inherited; returns how many were left (at least 1 when any was).
int endGroup(pid_t group);

}  // namespace plenvask::validate::group

#endif  // PLENVASK_VALIDATE_PROCESS_GROUP_H
