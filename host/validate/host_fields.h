// Watches the fields the interface marks as the host's: before each call of
// the entry the reserved words and host slots get a canary and every other
// host field is noted; after it each must be as it was. So must the
// process's signal state, which the block shares with its host.
#ifndef PLENVASK_VALIDATE_HOST_FIELDS_H
#define PLENVASK_VALIDATE_HOST_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "validate/block_instance.h"
#include "validate/signal_state.h"

namespace plenvask::validate {

class HostFieldGuard : public CallObserver {
 public:
  void before(BlockInstance& instance) override;
  void after(BlockInstance& instance, const std::string& call, size_t servicesBefore) override;
  // The first change found ("flag 104 changed the host field hostParamFlags",
  // "flag 117 changed the action of SIGINT"); empty while none.
  const std::string& violation() const { return violation_; }
  size_t callsWatched() const { return calls_; }

 private:
  struct Noted {
    const void* field;  // the field's entry in the table
    int32_t index;      // port or work vector index; 0 for the records
    std::vector<uint8_t> bytes;
  };
  std::vector<Noted> noted_;
  SignalState signals_;  // as the call found it
  std::string violation_;
  size_t calls_ = 0;
};

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_HOST_FIELDS_H
