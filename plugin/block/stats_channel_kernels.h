// A channel kind's entries in a table of statistics kernels.
#ifndef MELQUARVENT_BLOCK_STATS_CHANNEL_KERNELS_H
#define MELQUARVENT_BLOCK_STATS_CHANNEL_KERNELS_H

#include <type_traits>

#include "block/stats_kernels.h"
#include "block/stats_records.h"

namespace {

// Selects a channel kind's function from a kernel table: callers name only Channel, T is deduced
// from the table, and a kind other than exactly RealChannel gets the complex entry.
template <class Channel>
inline constexpr bool IS_REAL = std::is_same_v<Channel, RealChannel>;

template <class Channel, class T>
inline auto nonRunningKernel(const StatsKernelsOf<T>& k) {
  // Both arms of the conditional need a common type, so the real and complex entries must keep
  // compatible signatures.
  return IS_REAL<Channel> ? k.nonRunningReal : k.nonRunningComplex;
}
template <class Channel, class T>
inline auto runningSampleKernel(const StatsKernelsOf<T>& k) {
  return IS_REAL<Channel> ? k.runningSampleReal : k.runningSampleComplex;
}
template <class Channel, class T>
inline auto runningFrameKernel(const StatsKernelsOf<T>& k) {
  // Plain auto returns a copy of the entry, so the result does not refer back into k.
  return IS_REAL<Channel> ? k.runningFrameReal : k.runningFrameComplex;
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_CHANNEL_KERNELS_H
