// The outcome of one check: passed, failed with the reason, or skipped with why.
#ifndef PLENVASK_VALIDATE_CHECK_RESULT_H
#define PLENVASK_VALIDATE_CHECK_RESULT_H

#include <string>

namespace plenvask::validate {

enum class Status { Pass, Fail, Skip };

struct CheckResult {
  Status status = Status::Pass;
  std::string detail;  // pass: what was covered (may be empty); fail: the reason; skip: why
};

inline CheckResult passed(std::string detail = {}) {
  return {Status::Pass, std::move(detail)};
}
inline CheckResult failed(std::string reason) {
  return {Status::Fail, std::move(reason)};
}
inline CheckResult skipped(std::string why) {
  return {Status::Skip, std::move(why)};
}

// "PASS", "FAIL", "SKIP".
const char* statusWord(Status status);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_CHECK_RESULT_H
