// What a check runs a block with: its entry, the name the host gives it, its
// dialog parameters and the signal it is fed.
#ifndef PLENVASK_VALIDATE_BLOCK_SETUP_H
#define PLENVASK_VALIDATE_BLOCK_SETUP_H

#include <stdexcept>
#include <string>
#include <vector>

#include "plenvask/kob.h"
#include "validate/signal_setup.h"

namespace plenvask::validate {

struct BlockSetup {
  KobEntry entry = nullptr;
  std::string name;            // the block's sfcnName
  std::vector<double> params;  // each passed as a 1 x 1 real double
  SignalSetup signal;
};

// The block broke a promise the check relies on to go on: it refused what a
// host must be able to give it, raised an error in a method call, or left an
// attribute open. The text says which call and what the block said.
class BlockFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_BLOCK_SETUP_H
