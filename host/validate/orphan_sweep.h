// The processes a check left behind outside its process group: a block's
// child that made a session or group of its own (setsid, setpgid) and then
// forked again is in no group the validator kills. The validator is the
// reaper of orphaned descendants, so every such process becomes its child
// once its parents have ended; the sweep finds the validator's children in
// /proc, kills and reaps them, and again for those that become its children
// as they die, until none is left.
#ifndef PLENVASK_VALIDATE_ORPHAN_SWEEP_H
#define PLENVASK_VALIDATE_ORPHAN_SWEEP_H

#include <sys/types.h>

namespace plenvask::validate {

// Notes the children this process has before its first check (a program
// may start the validator with children of its own, by exec): the sweep
// leaves them alone.
void noteOwnChildren() noexcept;

// Kills and reaps every child of this process (but those noted) and every
// process that becomes one; returns how many of them were alive (not yet
// ended) outside the process group `group`. Safe in a signal handler: it
// allocates nothing and makes only system calls.
int sweepOrphans(pid_t group) noexcept;

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_ORPHAN_SWEEP_H
