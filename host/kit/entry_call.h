// Every call of a block's entry, made one way: inside a memory scope of its
// own, with the block's warnings captured and an error it raises caught at
// the entry's jump point, between the hooks of a watch.
#ifndef PLENVASK_KIT_ENTRY_CALL_H
#define PLENVASK_KIT_ENTRY_CALL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/call_watch.h"
#include "plenvask/kob.h"

namespace plenvask::kit {

// The outcome of one call of the entry.
struct CallOutcome {
  bool raised = false;     // the plug-in raised kobErrMsgTxt
  std::string raisedText;  // its text
  // The root record's errorMessage after the call ("" if null), at most
  // KOB_MAX_ERROR_TEXT bytes of it.
  std::string errorMessage;
  bool hasErrorMessage = false;
  // The errorMessage pointer as the block left it; the text it points to is
  // the block's, valid as long as the block keeps it.
  const char* errorPointer = nullptr;
  std::vector<std::string> warnings;  // texts passed to kobWarnMsgTxt during the call
};

// The outcome of an initialisation call, or of any call with a result.
struct InitOutcome : CallOutcome {
  std::vector<double> sizes;  // the returned vector's elements; empty if none came back
  size_t sizesRows = 0, sizesCols = 0;
};

// Keeps the warnings of one call in storage taken beforehand, so that the
// host allocates nothing while the block runs unless a call warns more than
// the storage holds.
class WarningCapture {
 public:
  WarningCapture();
  WarningCapture(const WarningCapture&) = delete;
  WarningCapture& operator=(const WarningCapture&) = delete;
  ~WarningCapture();
  // Around one call: clears the texts and installs the capture for the
  // calling thread, unless it is held; then removes it, unless held.
  void begin();
  void end();
  // Keeps the capture installed across calls until release(), so that a
  // run of many calls installs it once. Every call in between must be on
  // this thread.
  void hold();
  void release();
  // Whether a text was captured since begin() or the last take().
  bool holdsAny() const { return !texts_.empty(); }
  // Moves the texts captured since begin() into warnings.
  void take(std::vector<std::string>& warnings);

 private:
  void install();
  void uninstall();
  static void receive(void* context, const char* text) noexcept;
  std::string texts_;  // each text followed by a NUL
  KobWarningHandler previous_ = nullptr;
  void* previousContext_ = nullptr;
  bool installed_ = false, held_ = false;
};

// One call of the entry. leftArgs has room for two handles; when
// numLeftArgs is 0 or more, what the entry returns in leftArgs[0] is copied
// into sizes (when given) before the memory scope closes.
void callEntry(KobEntry entry, int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
               const ArrayHandle rightArgs[], double flag, CallWatch* watch,
               WarningCapture& capture, CallOutcome& outcome, InitOutcome* sizes = nullptr);

// A call without a host record (the initialisation call of a host that has
// none, a direct call); rightArgs are padded with nulls to four.
InitOutcome invokeEntry(KobEntry entry, int32_t numLeftArgs, int32_t numRightArgs,
                        const std::vector<const QyArray*>& rightArgs, CallWatch* watch = nullptr);

}  // namespace plenvask::kit

#endif  // PLENVASK_KIT_ENTRY_CALL_H
