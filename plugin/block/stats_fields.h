// Interleaved fields taken apart into one vector per field, and put back:
// F fields of L items (F <= L) lie in F vectors of L lanes, item i's field f
// at element F i + f of the run, that is vector (F i + f) / L, lane
// (F i + f) % L. The records of L channels are such a run (two or three
// fields), so are L complex samples (two) and the values of L columns of a
// frame of F rows.
//
// Written over the target's shuffle of two vectors by a table of lanes
// (LaneOps<V>::permute): a field gathers its lanes from the first two
// vectors, then from each further vector it reaches; a vector put back takes
// its lanes from the first two fields, then from each further one. The
// tables are computed here once, for every target that shuffles by them. F
// fields of F lanes are a transpose.
#ifndef MELQUARVENT_BLOCK_STATS_FIELDS_H
#define MELQUARVENT_BLOCK_STATS_FIELDS_H

#include <utility>

#include "block/stats_lanes.h"

namespace {

// The shuffle that takes field f's lanes from vectors 0 and 1 (STEP 0), or
// adds those of vector STEP + 1 to the field so far (STEP >= 1). Lanes a
// step does not fill are left as they were (0 at step 0: any lane would do).
template <int L, int F, int f, int STEP>
constexpr LaneTable<L> fieldTable() {
  LaneTable<L> table{};
  for (int i = 0; i < L; ++i) {
    const int element = F * i + f, source = element / L, lane = element % L;
    if (STEP == 0)
      table.lane[i] = source == 0 ? lane : source == 1 ? L + lane : 0;
    else
      table.lane[i] = source == STEP + 1 ? L + lane : i;
  }
  return table;
}

// The shuffle that puts fields 0 and 1 into vector m (STEP 0), or adds field
// STEP + 1 to it (STEP >= 1): lane i of vector m is element m L + i, item
// (m L + i) / F, field (m L + i) % F.
template <int L, int F, int m, int STEP>
constexpr LaneTable<L> packTable() {
  LaneTable<L> table{};
  for (int i = 0; i < L; ++i) {
    const int element = m * L + i, item = element / F, field = element % F;
    if (STEP == 0)
      table.lane[i] = field == 0 ? item : field == 1 ? L + item : 0;
    else
      table.lane[i] = field == STEP + 1 ? L + item : i;
  }
  return table;
}

// Field f from the vectors past the first two that hold some of it.
template <int F, int f, int STEP = 1, class V>
inline V withFurtherSources(V field, const V (&run)[F]) {
  constexpr int L = LANES<V>;
  constexpr int LAST_SOURCE = (F * (L - 1) + f) / L;
  if constexpr (STEP + 1 > LAST_SOURCE)
    return field;
  else
    return withFurtherSources<F, f, STEP + 1>(
        permuteBy<fieldTable<L, F, f, STEP>()>(field, run[STEP + 1]), run);
}

// Vector m from the fields past the first two.
template <int F, int m, int STEP = 1, class V>
inline V withFurtherFields(V packed, const V (&fields)[F]) {
  if constexpr (STEP + 1 >= F)
    return packed;
  else
    return withFurtherFields<F, m, STEP + 1>(
        permuteBy<packTable<LANES<V>, F, m, STEP>()>(packed, fields[STEP + 1]), fields);
}

template <int F, class V, int... f>
inline void takeFields(const V (&run)[F], V (&fields)[F], std::integer_sequence<int, f...>) {
  constexpr int L = LANES<V>;
  ((fields[f] = withFurtherSources<F, f>(permuteBy<fieldTable<L, F, f, 0>()>(run[0], run[1]), run)),
   ...);
}

template <int F, class V, int... m>
inline void packFields(const V (&fields)[F], V (&run)[F], std::integer_sequence<int, m...>) {
  constexpr int L = LANES<V>;
  ((run[m] =
        withFurtherFields<F, m>(permuteBy<packTable<L, F, m, 0>()>(fields[0], fields[1]), fields)),
   ...);
}

// fields[f] := field f of the F vectors of run.
template <int F, class V>
inline void takeApart(const V (&run)[F], V (&fields)[F]) {
  static_assert(F >= 2 && F <= LANES<V>, "two fields or more, and no more than the lanes");
  if constexpr (F == LANES<V> && TRANSPOSES<V>) {
    for (int i = 0; i < F; ++i) fields[i] = run[i];
    transpose(fields);
  } else {
    takeFields(run, fields, std::make_integer_sequence<int, F>());
  }
}

// The inverse: run := the F fields interleaved.
template <int F, class V>
inline void putBack(const V (&fields)[F], V (&run)[F]) {
  static_assert(F >= 2 && F <= LANES<V>, "two fields or more, and no more than the lanes");
  if constexpr (F == LANES<V> && TRANSPOSES<V>) {
    for (int i = 0; i < F; ++i) run[i] = fields[i];
    transpose(run);
  } else {
    packFields(fields, run, std::make_integer_sequence<int, F>());
  }
}

// F consecutive vectors from p, taken apart; and put back to p.
template <int F, class V>
inline void loadFields(const Elem<V>* p, V (&fields)[F]) {
  V run[F];
  for (int m = 0; m < F; ++m) run[m] = loadVec<V>(p + m * LANES<V>);
  takeApart(run, fields);
}
template <int F, class V>
inline void storeFields(Elem<V>* p, const V (&fields)[F]) {
  V run[F];
  putBack(fields, run);
  for (int m = 0; m < F; ++m) storeVec(p + m * LANES<V>, run[m]);
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_FIELDS_H
