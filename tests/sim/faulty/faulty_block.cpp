// A block that fails the way a faulty plug-in can: it passes every call on to
// the real block and, at its third output step, ends the process itself,
// with a fatal signal (FAULTY_CRASH) or by calling exit(0) (FAULTY_EXIT).
// Built as melquarvent.so in a directory of its own, so that the real
// block's name check passes.
#include <dlfcn.h>

#include <csignal>
#include <cstdlib>

#include "plenvask/kob.h"
#include "plenvask/qy.h"

namespace {

constexpr double FLAG_OUTPUTS = 104.0;
constexpr long FAULTY_STEP = 3;

KobEntry realEntry() {
  static const KobEntry entry = [] {
    void* handle = dlopen(MELQUARVENT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr ? reinterpret_cast<KobEntry>(dlsym(handle, "kobFunction")) : nullptr;
  }();
  return entry;
}

void fail() {
#if defined(FAULTY_CRASH)
  std::raise(SIGSEGV);
#elif defined(FAULTY_EXIT)
  std::exit(0);
#endif
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void kobFunction(int32_t numLeftArgs,
                                                                   ArrayHandle leftArgs[],
                                                                   int32_t numRightArgs,
                                                                   const ArrayHandle rightArgs[]) {
  static long steps = 0;
  if (numRightArgs >= 4 && qyGetPr(rightArgs[3])[0] == FLAG_OUTPUTS && ++steps == FAULTY_STEP)
    fail();
  realEntry()(numLeftArgs, leftArgs, numRightArgs, rightArgs);
}
