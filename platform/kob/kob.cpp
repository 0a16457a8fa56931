// libkob: error and warning reports for plug-ins.
//
// kobCallEntry marks the place to return to with setjmp; kobErrMsgTxt copies
// its text into that place's fixed buffer and jumps back with longjmp. The
// frames jumped over are the plug-in's, whose locals are trivially
// destructible; nothing between the two points allocates or holds a resource
// of the host's, so nothing is skipped that would need releasing.
#include "plenvask/kob.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct CallFrame {
  std::jmp_buf returnPoint;
  CallFrame* outer;
};

thread_local CallFrame* innermostCall = nullptr;
// The text of the error being raised; kept outside the jumping function's
// frame so that no local of it changes between setjmp and longjmp.
thread_local char raisedText[KOB_MAX_ERROR_TEXT];

void printWarning(void* /*context*/, const char* text) {
  std::fprintf(stderr, "Warning: %s\n", text);
}

thread_local KobWarningHandler warningHandler = printWarning;
thread_local void* warningContext = nullptr;

void copyText(char* destination, size_t size, const char* text) {
  if (destination == nullptr || size == 0) return;
  const char* source = text != nullptr ? text : "";
  const size_t length = std::strlen(source);
  const size_t kept = length < size - 1 ? length : size - 1;
  std::memcpy(destination, source, kept);
  destination[kept] = '\0';
}

}  // namespace

extern "C" {

void kobErrMsgTxt(const char* text) {
  CallFrame* frame = innermostCall;
  if (frame == nullptr) {
    std::fprintf(stderr, "kobErrMsgTxt outside a call: %s\n", text != nullptr ? text : "");
    std::abort();
  }
  copyText(raisedText, sizeof raisedText, text);
  std::longjmp(frame->returnPoint, 1);
}

void kobWarnMsgTxt(const char* text) {
  warningHandler(warningContext, text != nullptr ? text : "");
}

int kobCallEntry(KobEntry entry, int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                 const ArrayHandle rightArgs[], char* errorText, size_t errorTextSize) {
  CallFrame frame;
  frame.outer = innermostCall;
  innermostCall = &frame;
  if (setjmp(frame.returnPoint) != 0) {
    innermostCall = frame.outer;
    copyText(errorText, errorTextSize, raisedText);
    return 1;
  }
  entry(numLeftArgs, leftArgs, numRightArgs, rightArgs);
  innermostCall = frame.outer;
  copyText(errorText, errorTextSize, "");
  return 0;
}

void kobSetWarningHandler(KobWarningHandler handler, void* context, KobWarningHandler* previous,
                          void** previousContext) {
  if (previous != nullptr) *previous = warningHandler == printWarning ? nullptr : warningHandler;
  if (previousContext != nullptr) *previousContext = warningContext;
  warningHandler = handler != nullptr ? handler : printWarning;
  warningContext = handler != nullptr ? context : nullptr;
}

}  // extern "C"
