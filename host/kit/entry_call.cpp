// The one place the host calls a block's entry.
#include "kit/entry_call.h"

#include <algorithm>

#include "plenvask/qy.h"

namespace plenvask::kit {

namespace {

// Room for the warnings of one call before capturing them allocates.
constexpr size_t CAPTURE_RESERVE = size_t{1} << 14;

// A memory scope open for the lifetime of the object.
class MemoryScope {
 public:
  MemoryScope() : scope_(qyOpenScope()) {}
  // Closing the scope frees what was allocated in it, so anything needed later must be copied out
  // first.
  ~MemoryScope() { qyCloseScope(scope_); }
  MemoryScope(const MemoryScope&) = delete;
  MemoryScope& operator=(const MemoryScope&) = delete;

 private:
  QyScope* scope_;
};

// Copies the values because the array goes away with the memory scope; a null result leaves the
// outcome's sizes as they were.
void copySizes(InitOutcome& outcome, const QyArray* result) {
  if (result == nullptr) return;
  outcome.sizesRows = qyGetM(result);
  outcome.sizesCols = qyGetN(result);
  const double* values = qyGetPr(result);
  if (values != nullptr) outcome.sizes.assign(values, values + qyGetNumberOfElements(result));
}

}  // namespace

WarningCapture::WarningCapture() {
  texts_.reserve(CAPTURE_RESERVE);
}

WarningCapture::~WarningCapture() {
  if (installed_) uninstall();
}

// Keeps the handler it replaces so that uninstall() can put it back. A second install() in a row
// would save this capture as its own predecessor, which is why held_ guards the callers.
void WarningCapture::install() {
  kobSetWarningHandler(&WarningCapture::receive, this, &previous_, &previousContext_);
  installed_ = true;
}

void WarningCapture::uninstall() {
  kobSetWarningHandler(previous_, previousContext_, nullptr, nullptr);
  installed_ = false;
}

// Clears the texts even under a hold, so warnings not yet taken are dropped here. A hold must not
// start or end between begin() and end(), since both decide by held_ whether to touch the handler.
void WarningCapture::begin() {
  texts_.clear();
  if (!held_) install();
}

void WarningCapture::end() {
  if (!held_) uninstall();
}

void WarningCapture::hold() {
  if (held_) return;
  install();
  held_ = true;
}

void WarningCapture::release() {
  if (!held_) return;
  held_ = false;
  uninstall();
}

// An exception must not leave this noexcept callback, so a failure to allocate is swallowed. A
// null text counts as an empty warning.
void WarningCapture::receive(void* context, const char* text) noexcept {
  try {
    std::string& texts = static_cast<WarningCapture*>(context)->texts_;
    texts += text != nullptr ? text : "";
    texts += '\0';
  } catch (...) {
  }
}

// Splits at the terminators and appends to what the caller already has. For "a\0\0", at goes 0, 2,
// 3 and the result is "a" and an empty warning.
void WarningCapture::take(std::vector<std::string>& warnings) {
  if (texts_.empty()) return;
  for (size_t at = 0; at < texts_.size();) {
    const size_t end = texts_.find('\0', at);
    warnings.emplace_back(texts_, at, end - at);
    at = end + 1;
  }
  texts_.clear();
}

namespace {

// One call between the watch's hooks; whether the entry raised an error.
bool enter(KobEntry entry, int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
           const ArrayHandle rightArgs[], double flag, CallWatch* watch,
           char (&text)[KOB_MAX_ERROR_TEXT]) {
  if (watch != nullptr) watch->before(flag);
  const bool raised =
      kobCallEntry(entry, numLeftArgs, leftArgs, numRightArgs, rightArgs, text, sizeof text) != 0;
  if (watch != nullptr) watch->after(flag);
  return raised;
}

}  // namespace

void callEntry(KobEntry entry, int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
               const ArrayHandle rightArgs[], double flag, CallWatch* watch,
               WarningCapture& capture, CallOutcome& outcome, InitOutcome* sizes) {
  // Filled only when the entry raises, so it is read only then.
  char text[KOB_MAX_ERROR_TEXT];
  {
    MemoryScope scope;
    capture.begin();
    outcome.raised =
        enter(entry, numLeftArgs, leftArgs, numRightArgs, rightArgs, flag, watch, text);
    capture.end();
    // Must run before the scope closes. A count of 0 still reads leftArgs[0], so that slot has to
    // exist; a negative count skips it.
    if (sizes != nullptr && numLeftArgs >= 0) copySizes(*sizes, leftArgs[0]);
  }
  if (outcome.raised) outcome.raisedText = text;
  capture.take(outcome.warnings);
}

InitOutcome invokeEntry(KobEntry entry, int32_t numLeftArgs, int32_t numRightArgs,
                        const std::vector<const QyArray*>& rightArgs, CallWatch* watch) {
  InitOutcome outcome;
  // Padded with nulls to at least four slots, so right[3] can be read below: two arguments give
  // four slots and flag 0.
  std::vector<ArrayHandle> right(std::max<size_t>(rightArgs.size(), 4), nullptr);
  for (size_t i = 0; i < rightArgs.size(); ++i) right[i] = const_cast<QyArray*>(rightArgs[i]);
  const double* flag = right[3] != nullptr ? qyGetPr(right[3]) : nullptr;
  ArrayHandle left[2] = {nullptr, nullptr};
  WarningCapture capture;
  // The outcome is passed twice, once for the call's result and once to receive the sizes.
  callEntry(entry, numLeftArgs, left, numRightArgs, right.data(), flag != nullptr ? flag[0] : 0.0,
            watch, capture, outcome, &outcome);
  return outcome;
}

}  // namespace plenvask::kit
