// The yardsticks the block is measured against, on the same data:
//   - the read roofline: every input value loaded once and added into eight
//     independent accumulators, vectorised, and nothing else;
//   - the traffic roofline (running cases): the memory traffic of a step and
//     nothing else: channel by channel in blocks, as the block goes, its input
//     read, its sums read and written back and its outputs written, vectorised;
//   - the peer: a Boost.Accumulators variance accumulator per channel.
// The scalar loop is stats_reference, shared with the differential test.
#ifndef MELQUARVENT_BENCH_BASELINES_H
#define MELQUARVENT_BENCH_BASELINES_H

#include <cstddef>
#include <cstdint>

namespace bench {

double readRoofline(const double* values, size_t count);
float readRoofline(const float* values, size_t count);

// The layout of a running step: per channel, valuesPer consecutive input
// values, sumsPer consecutive sums and outputsPer consecutive outputs.
struct StepTraffic {
  size_t channels;
  size_t valuesPer;
  size_t sumsPer;
  size_t outputsPer;
};

// Reads every value, adds 1 to every sum and writes every output.
void trafficRoofline(const double* values, double* sums, double* outputs, StepTraffic traffic);
void trafficRoofline(const float* values, double* sums, float* outputs, StepTraffic traffic);

}  // namespace bench

#endif  // MELQUARVENT_BENCH_BASELINES_H
