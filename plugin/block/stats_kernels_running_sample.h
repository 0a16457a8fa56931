// The running sample-based kernels: every element of the input is a channel
// that receives one sample per step, and L consecutive channels share a
// vector, their records loaded and stored L at a time.
#ifndef MELQUARVENT_BLOCK_STATS_KERNELS_RUNNING_SAMPLE_H
#define MELQUARVENT_BLOCK_STATS_KERNELS_RUNNING_SAMPLE_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "block/params.h"
#include "block/stat_formulas.h"
#include "block/stats_division.h"
#include "block/stats_lanes.h"
#include "block/stats_records.h"

namespace {

// A group of L channels whose sums are formed and stored back, and whose
// statistic is still to come.
template <class V>
struct DeferredStatistic {
  V sumSq;
  V squaredSum;
  Elem<V>* y;
};

// One more sample into the records of channels i .. i + L - 1.
template <class Channel, class V>
inline DeferredStatistic<V> updateGroup(const Elem<V>* u, double* data, Elem<V>* y, size_t i) {
  double* record = data + i * Channel::FIELDS;
  auto sums = Channel::template load<V>(record);
  addSample(sums, Channel::template samplesAt<V>(u, i));
  Channel::store(record, sums);
  return {sums.sumSq, squaredSumOf(sums), y + i};
}

template <class V, bool STD_DEV, class N, class NMinus1>
inline void storeDeferred(const DeferredStatistic<V>& d, N n, NMinus1 nMinus1) {
  const V variance = varianceFrom(spreadFrom(d.sumSq, d.squaredSum, n), nMinus1);
  storeVec(d.y, STD_DEV ? squareRootOf(variance) : variance);
}

// The whole groups of channels. The two divisions of a group wait on its
// sums, and the next group's loads and shuffles do not wait on them; so a
// group's statistic is computed two groups later, and the divider works
// while the following records go through the shuffles, with fewer
// operations waiting for it. The arithmetic is the same; the statistic is
// chosen outside the loop.
template <class Channel, class V, bool STD_DEV, class N, class NMinus1>
[[gnu::flatten]] void runningSampleGroups(const Elem<V>* u, double* data, Elem<V>* y,
                                          size_t channels, N n, NMinus1 nMinus1) {
  constexpr size_t L = LANES<V>;
  if (channels < 2 * L) {
    for (size_t i = 0; i + L <= channels; i += L)
      storeDeferred<V, STD_DEV>(updateGroup<Channel, V>(u, data, y, i), n, nMinus1);
    return;
  }
  DeferredStatistic<V> older = updateGroup<Channel, V>(u, data, y, 0);
  DeferredStatistic<V> newer = updateGroup<Channel, V>(u, data, y, L);
  for (size_t i = 2 * L; i + L <= channels; i += L) {
    const DeferredStatistic<V> current = updateGroup<Channel, V>(u, data, y, i);
    storeDeferred<V, STD_DEV>(older, n, nMinus1);
    older = newer;
    newer = current;
  }
  storeDeferred<V, STD_DEV>(older, n, nMinus1);
  storeDeferred<V, STD_DEV>(newer, n, nMinus1);
}

// The policy's divisors serve steps with at least this many groups of
// channels; fewer groups would spend more on the reciprocals than they save.
// A standard deviation takes both quotients from them, its square roots
// waiting for the divider too. A variance of real channels takes only its
// first quotient from them where the policy fuses it (FUSES_VARIANCE), and
// divides both truly elsewhere: on vectors of 32 bytes its step is bound by
// the vector pipes, which the record shuffles already fill, and the fused
// quotient's multiply, two fused multiply-adds and range test take more of
// them than the divider costs; complex records take more shuffles still.
inline constexpr size_t SHARED_DIVISOR_GROUPS = 4;

template <class Channel, class V, class Division>
inline constexpr bool FUSED_VARIANCE =
    std::is_same_v<Channel, RealChannel>&& Division::template FUSES_VARIANCE<V>;

template <class Channel, class V, class N, class NMinus1>
inline void runningSampleAllGroups(const Elem<V>* u, double* data, Elem<V>* y, size_t channels, N n,
                                   NMinus1 nMinus1, int32_t fcn) {
  if (fcn == FCN_STD_DEV)
    runningSampleGroups<Channel, V, true>(u, data, y, channels, n, nMinus1);
  else
    runningSampleGroups<Channel, V, false>(u, data, y, channels, n, nMinus1);
}

// Groups of channels a watched run of dividends takes.
inline constexpr size_t WATCHED_GROUPS = 16;

// The vectors 0 .. whole - 1 (whole a multiple of L) in runs of up to
// WATCHED_GROUPS: fast(first, count, range) takes a run's quotients with the
// policy's watched divisors, and slow(first, count) takes them again by true
// division if the run's dividends do not all qualify.
template <class V, class Division, class Fast, class Slow>
inline void inWatchedRuns(size_t whole, Fast fast, Slow slow) {
  constexpr size_t L = LANES<V>;
  for (size_t first = 0; first < whole; first += WATCHED_GROUPS * L) {
    const size_t count = whole - first < WATCHED_GROUPS * L ? whole - first : WATCHED_GROUPS * L;
    auto range = Division::template Range<V>::none();
    fast(first, count, range);
    if (__builtin_expect(!range.qualifies(), 0)) slow(first, count);
  }
}

// The standard deviations of the whole groups with the policy's divisors in
// watched runs; a run whose dividends do not all qualify has its
// statistics taken again from the updated records.
template <class Channel, class V, class Division>
void runningSampleWatched(const Elem<V>* u, double* data, Elem<V>* y, size_t channels, V n,
                          V nMinus1) {
  constexpr size_t L = LANES<V>;
  const auto nd = Division::divisor(n), nMinus1d = Division::divisor(nMinus1);
  inWatchedRuns<V, Division>(
      channels / L * L,
      [&](size_t first, size_t count, auto& range) {
        runningSampleGroups<Channel, V, true>(
            u + first * Channel::VALUES, data + first * Channel::FIELDS, y + first, count,
            Division::watched(nd, range), Division::watched(nMinus1d, range));
      },
      [&](size_t first, size_t count) {
        for (size_t i = first; i < first + count; i += L) {
          const auto sums = Channel::template load<V>(data + i * Channel::FIELDS);
          storeDeferred<V, true>({sums.sumSq, squaredSumOf(sums), y + i}, n, nMinus1);
        }
      });
}

template <class Channel, class V, class Division = TrueDivision>
void runningSample(const Elem<V>* u, double* data, Elem<V>* y, size_t channels, uint32_t n,
                   int32_t fcn) {
  using T = Elem<V>;
  constexpr size_t L = LANES<V>;
  const V nv = splat<V>(countAs<T>(n)), nMinus1 = splat<V>(countLessOneAs<T>(n));
  const bool shared = !std::is_same_v<Division, TrueDivision> &&
                      channels >= SHARED_DIVISOR_GROUPS * L && Division::template covers<T>(n);
  if (shared && fcn == FCN_STD_DEV) {
    if constexpr (Division::template WATCHES<V>)
      runningSampleWatched<Channel, V, Division>(u, data, y, channels, nv, nMinus1);
    else
      runningSampleGroups<Channel, V, true>(u, data, y, channels, Division::divisor(nv),
                                            Division::divisor(nMinus1));
  } else if constexpr (FUSED_VARIANCE<Channel, V, Division>) {
    if (shared)
      runningSampleGroups<Channel, V, false>(u, data, y, channels, Division::divisor(nv), nMinus1);
    else
      runningSampleAllGroups<Channel, V>(u, data, y, channels, nv, nMinus1, fcn);
  } else {
    runningSampleAllGroups<Channel, V>(u, data, y, channels, nv, nMinus1, fcn);
  }
  for (size_t i = channels / L * L; i < channels; ++i) {
    keepScalar();
    runningSampleChannel<Channel>(u, data, y, i, n, fcn);
  }
}

// a[i] / b for count values, the way a running step of the statistic fcn
// divides by the count b >= 1 that the whole step shares: a standard
// deviation's quotients (in watched runs where the policy watches its
// dividends), or the first quotient of a variance of real channels.
template <class V, class Division>
[[gnu::flatten]] void sharedQuotients(const Elem<V>* a, uint32_t b, Elem<V>* q, size_t count,
                                      int32_t fcn) {
  using T = Elem<V>;
  constexpr size_t L = LANES<V>;
  size_t i = 0;
  const bool fused = fcn == FCN_STD_DEV || FUSED_VARIANCE<RealChannel, V, Division>;
  if (fused && Division::template covers<T>(b)) {
    const V bv = splat<V>(countAs<T>(b));
    const auto d = Division::divisor(bv);
    if constexpr (Division::template WATCHES<V>) {
      if (fcn == FCN_STD_DEV) {
        i = count / L * L;
        inWatchedRuns<V, Division>(
            i,
            [&](size_t first, size_t run, auto& range) {
              for (size_t k = first; k < first + run; k += L)
                storeVec(q + k, loadVec<V>(a + k) / Division::watched(d, range));
            },
            [&](size_t first, size_t run) {
              for (size_t k = first; k < first + run; k += L)
                storeVec(q + k, loadVec<V>(a + k) / bv);
            });
      }
    }
    for (; i + L <= count; i += L) storeVec(q + i, loadVec<V>(a + i) / d);
  }
  for (; i < count; ++i) q[i] = a[i] / countAs<T>(b);
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_KERNELS_RUNNING_SAMPLE_H
