// Shared pieces of the fuzz targets: how a target reports a broken rule and
// compares texts; the input reader comes from the test-support library.
#ifndef MELQUARVENT_TESTS_FUZZ_FUZZ_SUPPORT_H
#define MELQUARVENT_TESTS_FUZZ_FUZZ_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"

namespace fuzzsupport {

// A broken rule is a finding: say which, and abort so the fuzzer keeps the input.
[[noreturn]] inline void fail(const char* rule, const std::string& detail = {}) {
  std::fprintf(stderr, "fuzz rule broken: %s%s%s\n", rule, detail.empty() ? "" : ": ",
               detail.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void require(bool holds, const char* rule, const std::string& detail = {}) {
  if (!holds) fail(rule, detail);
}

inline bool sameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

inline std::string textOr(const char* text, const char* fallback = "(null)") {
  return text != nullptr ? std::string(text) : std::string(fallback);
}

}  // namespace fuzzsupport

#endif  // MELQUARVENT_TESTS_FUZZ_FUZZ_SUPPORT_H
