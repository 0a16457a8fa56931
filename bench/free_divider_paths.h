// The free divider of each x86 kernel path (bench/free_divider.cpp).
#ifndef MELQUARVENT_BENCH_FREE_DIVIDER_PATHS_H
#define MELQUARVENT_BENCH_FREE_DIVIDER_PATHS_H

#include "baselines.h"

namespace bench {

void freeDividerAvx2(const double* u, double* sums, double* y, FreeStep step);
void freeDividerAvx2(const float* u, double* sums, float* y, FreeStep step);
void freeDividerAvx512(const double* u, double* sums, double* y, FreeStep step);
void freeDividerAvx512(const float* u, double* sums, float* y, FreeStep step);

}  // namespace bench

#endif  // MELQUARVENT_BENCH_FREE_DIVIDER_PATHS_H
