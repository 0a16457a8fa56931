// A run of many calls of one method of a block's entry on one thread, set up
// once: one memory scope, one capture of warnings and one return point for
// the whole run, so that each call costs the entry and the watch's hooks and
// little more. Each call keeps the contract of a single one: a raise ends
// that call only, its warnings are there to take right after it, and what
// the block allocated during it is released when it returns.
#ifndef PLENVASK_KIT_CALL_RUN_H
#define PLENVASK_KIT_CALL_RUN_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/call_watch.h"
#include "kit/entry_call.h"
#include "plenvask/kob.h"
#include "plenvask/qy.h"

namespace plenvask::kit {

class CallRun {
 public:
  // Calls of entry with numLeftArgs -1 and these two left and four right
  // arguments, flag told to the watch (null: none). capture collects the
  // run's warnings; it must outlive the run.
  CallRun(KobEntry entry, const std::array<ArrayHandle, 2>& leftArgs,
          const std::array<ArrayHandle, 4>& rightArgs, double flag, CallWatch* watch,
          WarningCapture& capture);
  CallRun(const CallRun&) = delete;
  CallRun& operator=(const CallRun&) = delete;
  ~CallRun();

  // Runs body(), which makes the calls with call(), with the return point
  // armed. True when body returned (or threw, which passes on); false when a
  // call raised: raisedText() holds its text and its warnings are in the
  // capture, and another loop() may go on calling. A raise jumps over the
  // frames of body and of what it calls up to the entry: none of them may
  // hold an object with a destructor while a call runs.
  template <class Body>
  bool loop(Body& body) {
    return loopThrough(&invoke<Body>, &body);
  }

  // One call of the entry between the watch's hooks; then the memory the
  // block allocated during it is released, if any.
  void call() {
    if (watch_ != nullptr) watch_->before(flag_);
    entry_(-1, left_.data(), 4, right_.data());
    if (watch_ != nullptr) watch_->after(flag_);
    if (scope_ != nullptr && qyScopeSize(scope_) != 0) renewScope();
  }
  // Whether the calls since the last takeWarnings() warned.
  bool warned() const { return capture_.holdsAny(); }
  void takeWarnings(std::vector<std::string>& warnings) { capture_.take(warnings); }
  const char* raisedText() const { return text_; }

 private:
  template <class Body>
  static void invoke(void* body) {
    (*static_cast<Body*>(body))();
  }
  bool loopThrough(void (*body)(void*), void* context);
  void renewScope();

  KobEntry entry_;
  std::array<ArrayHandle, 2> left_;
  std::array<ArrayHandle, 4> right_;
  double flag_;
  CallWatch* watch_;
  WarningCapture& capture_;
  QyScope* scope_;
  KobReturnPoint point_{};
  char text_[KOB_MAX_ERROR_TEXT] = {};
};

}  // namespace plenvask::kit

#endif  // PLENVASK_KIT_CALL_RUN_H
