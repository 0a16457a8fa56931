// libkob: error and warning reports for plug-ins.
//
// Every call in progress has a return point: kobCallEntry's own, or one a
// host pushed for a run of calls. kobErrMsgTxt copies its text into the
// innermost point's buffer and jumps back to it with longjmp. The frames
// jumped over are the plug-in's, whose locals are trivially destructible,
// and the host's between its setjmp and the entry, which hold none that
// need destroying; nothing between the two points allocates or holds a
// resource of the host's, so nothing is skipped that would need releasing.
#include "plenvask/kob.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

thread_local KobReturnPoint* innermostPoint = nullptr;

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
  KobReturnPoint* point = innermostPoint;
  if (point == nullptr) {
    std::fprintf(stderr, "kobErrMsgTxt outside a call: %s\n", text != nullptr ? text : "");
    std::abort();
  }
  copyText(point->errorText, point->errorTextSize, text);
  std::longjmp(point->jump, 1);
}

void kobWarnMsgTxt(const char* text) {
  warningHandler(warningContext, text != nullptr ? text : "");
}

void kobPushReturnPoint(KobReturnPoint* point) {
  point->outer = innermostPoint;
  innermostPoint = point;
}

void kobPopReturnPoint(KobReturnPoint* point) {
  for (const KobReturnPoint* at = innermostPoint; at != nullptr; at = at->outer)
    if (at == point) {
      innermostPoint = point->outer;
      return;
    }
}

int kobCallEntry(KobEntry entry, int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                 const ArrayHandle rightArgs[], char* errorText, size_t errorTextSize) {
  // Set before setjmp and not changed after it, so that the jump finds it as
  // it was.
  KobReturnPoint point;
  point.errorText = errorText;
  point.errorTextSize = errorTextSize;
  kobPushReturnPoint(&point);
  if (setjmp(point.jump) != 0) {
    innermostPoint = point.outer;
    return 1;
  }
  entry(numLeftArgs, leftArgs, numRightArgs, rightArgs);
  innermostPoint = point.outer;
  if (errorText != nullptr && errorTextSize > 0) errorText[0] = '\0';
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
