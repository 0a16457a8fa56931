// The host kit with its services scripted, for tests: a service can be left
// out, or made to answer something other than 1, for every later call or for
// the next few calls.
#ifndef PLENVASK_TESTS_SCRIPTED_HOST_H
#define PLENVASK_TESTS_SCRIPTED_HOST_H

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "kit/block_host.h"

namespace plenvask::test {

// What each service answers: queued answers first, then its standing one.
class ScriptedServices : public kit::ServiceScript {
 public:
  bool present(kit::Service service) const override { return of(service).present; }
  int32_t answer(kit::Service service) override {
    Behaviour& behaviour = of(service);
    if (behaviour.queued.empty()) return behaviour.result;
    const int32_t next = behaviour.queued.front();
    behaviour.queued.pop_front();
    return next;
  }
  // Leaves the service out (present false) or makes it answer result; drops
  // the answers still queued.
  void set(kit::Service service, bool present, int32_t result) {
    of(service) = Behaviour{present, result, {}};
  }
  void queue(kit::Service service, const std::vector<int32_t>& results) {
    std::deque<int32_t>& queued = of(service).queued;
    queued.insert(queued.end(), results.begin(), results.end());
  }

 private:
  struct Behaviour {
    bool present = true;
    int32_t result = 1;
    std::deque<int32_t> queued;
  };
  Behaviour& of(kit::Service service) { return behaviours_[static_cast<size_t>(service)]; }
  const Behaviour& of(kit::Service service) const {
    return behaviours_[static_cast<size_t>(service)];
  }
  std::array<Behaviour, kit::SERVICE_COUNT> behaviours_{};
};

class ScriptedHost : public kit::BlockHost {
 public:
  explicit ScriptedHost(KobEntry entry, std::string sfcnName = "melquarvent")
      : kit::BlockHost(entry, std::move(sfcnName)) {
    setServiceScript(&script_);
  }
  ScriptedHost(const ScriptedHost&) = delete;
  ScriptedHost& operator=(const ScriptedHost&) = delete;

  // Leave a service out (present false) or make it answer result (0 refuses).
  void setService(kit::Service service, bool present, int32_t result = 1) {
    script_.set(service, present, result);
    refreshServices();
  }
  // The service's next calls answer results, one each in order; later calls
  // answer as set by setService (which also drops any results still queued).
  void queueServiceResults(kit::Service service, const std::vector<int32_t>& results) {
    script_.queue(service, results);
  }

 private:
  ScriptedServices script_;
};

}  // namespace plenvask::test

#endif  // PLENVASK_TESTS_SCRIPTED_HOST_H
