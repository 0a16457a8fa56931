// What an x86-64 processor has and its operating system keeps, for the x86
// kernel targets to say whether they run (StatsKernels::runsHere). Read by
// the portable code of a target's source file, before its target's header.
#ifndef MELQUARVENT_BLOCK_STATS_X86_FEATURES_H
#define MELQUARVENT_BLOCK_STATS_X86_FEATURES_H

#if defined(__x86_64__)

#include <cpuid.h>

#include <cstdint>

namespace {

struct X86Features {
  bool vex;   // AVX, AVX2 and FMA, with the SSE and AVX state kept (XCR0)
  bool evex;  // AVX-512 F, DQ and VL, with the opmask and ZMM state kept too
};

// The register state the operating system saves (XCR0): SSE and AVX state,
// and in addition the opmask, upper ZMM and ZMM16-31 state.
constexpr uint64_t YMM_STATE = 0x6;
constexpr uint64_t ZMM_STATE = 0xE6;

inline uint64_t savedRegisterState() {
  uint32_t low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<uint64_t>(high) << 32) | low;
}

inline X86Features x86Features() {
  X86Features features{};
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return features;
  const bool fma = (c & bit_FMA) && (c & bit_AVX);
  const uint64_t state = savedRegisterState();
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return features;
  features.vex = fma && (b & bit_AVX2) && (state & YMM_STATE) == YMM_STATE;
  features.evex = (b & bit_AVX512F) && (b & bit_AVX512DQ) && (b & bit_AVX512VL) &&
                  (state & ZMM_STATE) == ZMM_STATE;
  return features;
}

}  // namespace

#endif  // __x86_64__

#endif  // MELQUARVENT_BLOCK_STATS_X86_FEATURES_H
