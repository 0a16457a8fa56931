// The parameter sets of --params-set: every check runs for each.
#ifndef PLENVASK_VALIDATE_PARAMETER_SETS_H
#define PLENVASK_VALIDATE_PARAMETER_SETS_H

#include <string>
#include <vector>

namespace plenvask::validate {

// The sets of a file: one set per line, values separated by commas and/or
// spaces, blank lines and '#' comments skipped. Throws sim::UsageError or
// sim::InputError naming the file and line.
std::vector<std::vector<double>> readParameterSets(const std::string& path);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_PARAMETER_SETS_H
