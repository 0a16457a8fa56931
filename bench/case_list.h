// The cases every implementation is timed on, in the order of the table.
#ifndef MELQUARVENT_BENCH_CASE_LIST_H
#define MELQUARVENT_BENCH_CASE_LIST_H

#include <span>

#include "bench_cases.h"

namespace bench {

std::span<const Case> benchCases();

}  // namespace bench

#endif  // MELQUARVENT_BENCH_CASE_LIST_H
