// Everything a check is given: the block's library, the parameter set and
// the signal to run it with.
#ifndef PLENVASK_VALIDATE_CHECK_CONTEXT_H
#define PLENVASK_VALIDATE_CHECK_CONTEXT_H

#include <cstdint>
#include <string>
#include <vector>

#include "plenvask/kob.h"
#include "validate/block_setup.h"
#include "validate/signal_setup.h"

namespace plenvask::validate {

struct CheckContext {
  std::string blockPath;
  std::string blockName;     // the name the host gives the block: the file name without suffix
  KobEntry entry = nullptr;  // set in the check's process once it loaded the library
  std::vector<double> params;
  SignalSetup signal;
  int orders = 8;  // random propagation orders
  uint64_t seed = 1;
  // Another build of the same block, whose outputs must be the same bits;
  // empty: none.
  std::string compareBlock;

  BlockSetup blockSetup() const { return {entry, blockName, params, signal}; }
};

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_CHECK_CONTEXT_H
