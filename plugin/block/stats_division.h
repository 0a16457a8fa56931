// How a running sample-based kernel divides by the counts n and n - 1,
// which every channel of a step shares. A division policy makes a divisor of
// a count; here the divisor is the count itself, so that a / d is the true
// division. Targets with fused multiply-adds have a faster policy that gives
// the same bits (block/stats_shared_division.h).
#ifndef MELQUARVENT_BLOCK_STATS_DIVISION_H
#define MELQUARVENT_BLOCK_STATS_DIVISION_H

#include <cstdint>

namespace {

struct TrueDivision {
  template <class V>
  static V divisor(V b) {
    return b;
  }
  // The counts for which the divisors are made: every count.
  template <class T>
  static bool covers(uint32_t) {
    return true;
  }
  // No run of vectors watches its dividends, and no variance fuses a
  // quotient (block/stats_shared_division.h).
  template <class V>
  static constexpr bool WATCHES = false;
  template <class V>
  static constexpr bool FUSES_VARIANCE = false;
};

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_DIVISION_H
