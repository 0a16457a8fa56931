// plenvask-validate's exit statuses.
#ifndef PLENVASK_VALIDATE_EXIT_STATUS_H
#define PLENVASK_VALIDATE_EXIT_STATUS_H

namespace plenvask::validate {

constexpr int EXIT_ALL_PASSED = 0;  // no check failed (some may have been skipped)
constexpr int EXIT_CHECK_FAILED = 1;
constexpr int EXIT_USAGE = 2;  // a usage error, an unreadable file

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_EXIT_STATUS_H
