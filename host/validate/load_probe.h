// Whether the block's library loads, found out in a child process, so that
// a library whose load-time code crashes, hangs or forks never does so in
// the validator.
#ifndef PLENVASK_VALIDATE_LOAD_PROBE_H
#define PLENVASK_VALIDATE_LOAD_PROBE_H

#include <optional>
#include <string>

#include "validate/check_result.h"
#include "validate/child_process.h"

namespace plenvask::validate {

struct LoadProbe {
  bool loads = false;  // dlopen and kobFunction succeeded
  // The loading check's failure when loading the library ended the process
  // (crash, hang, stop, exit) or left processes behind: that check then
  // reports it without loading the library again.
  std::optional<CheckResult> loadingFailure;
  CapturedStream err;  // what the load wrote to standard error
};

LoadProbe probeLoading(const std::string& blockPath, unsigned timeoutSeconds);

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_LOAD_PROBE_H
