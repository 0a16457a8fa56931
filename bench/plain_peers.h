// The benchmark's plain loops (plain_loops.h, with the interface of
// stats_reference.h):
//   plain_loop: the loops a user would write, column by column, built as the
//     project builds (the baseline instruction set, the release
//     optimisation, auto-vectorisation as the compiler finds it);
//   compiler_best: the same running loops and eight non-running columns side
//     by side, built with the machine's whole instruction set
//     (-march=native) and auto-vectorisation on.
// Both still without contraction into fused multiply-adds, so both give the
// block's bits; what the compiler makes of the loops is its own.
#ifndef MELQUARVENT_BENCH_PLAIN_PEERS_H
#define MELQUARVENT_BENCH_PLAIN_PEERS_H

#include <cstdint>

#include "stats_reference.h"

namespace plain_loop {
using stats_reference::RunningState;
STATS_LOOPS_DECLARATIONS
}  // namespace plain_loop

namespace compiler_best {
using stats_reference::RunningState;
STATS_LOOPS_DECLARATIONS
}  // namespace compiler_best

#endif  // MELQUARVENT_BENCH_PLAIN_PEERS_H
