// A validation run: every selected check for every parameter set, each in a
// child process of its own, reported as it goes.
#ifndef PLENVASK_VALIDATE_VALIDATION_H
#define PLENVASK_VALIDATE_VALIDATION_H

#include <ostream>

#include "validate/validate_options.h"

namespace plenvask::validate {

// Runs what options ask for, the report on out and what the block wrote to
// standard error on err; returns the exit status. Throws sim::InputError for
// a block or signal file that cannot be read, sim::UsageError for a signal
// file that does not fit the options.
int runValidation(const ValidateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_VALIDATION_H
