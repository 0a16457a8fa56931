// The yardsticks the block is measured against, on the same data:
//   - the read roofline: every input value loaded once and added into eight
//     independent accumulators, vectorised, and nothing else;
//   - the peer: a Boost.Accumulators variance accumulator per channel.
// The scalar loop is stats_reference, shared with the differential test.
#ifndef MELQUARVENT_BENCH_BASELINES_H
#define MELQUARVENT_BENCH_BASELINES_H

#include <cstddef>
#include <cstdint>

namespace bench {

double readRoofline(const double* values, size_t count);
float readRoofline(const float* values, size_t count);

}  // namespace bench

#endif  // MELQUARVENT_BENCH_BASELINES_H
