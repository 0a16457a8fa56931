// The yardsticks the block is measured against, on the block's own buffers:
//   - the read roofline: every input value loaded once, in the block's order
//     and number of streams, added into one accumulator per stream, and
//     nothing else but a tree reduction at the end;
//   - the traffic roofline (running cases): the memory traffic of a step in
//     one pass in the block's order (input read, sums read and written back,
//     outputs written), with one vector operation per vector moved;
//   - the plain loop and the compiler's best (plain_peers.h): the formulas
//     as plain loops;
//   - the free divider (running cases): the block's own kernels with a
//     multiplication in place of every division by a count;
//   - the peer: a Boost.Accumulators variance accumulator per channel.
#ifndef MELQUARVENT_BENCH_BASELINES_H
#define MELQUARVENT_BENCH_BASELINES_H

#include <cstddef>

namespace bench {

// columns columns of length values each, column j at values + j * length.
// The block reduces streams columns side by side; columns shorter than a
// vector lie one after the other and are read as one stream.
struct ReadShape {
  size_t length;
  size_t columns;
  size_t streams;  // 1, 4 or 8
};

double readRoofline(const double* values, ReadShape shape);
float readRoofline(const float* values, ReadShape shape);

// A running step: channels channels, each with samples new samples of parts
// values (1 real, 2 complex) and one output per sample, and a record of
// fields doubles of sums (2 real, 3 complex). Sample-based steps (samples 1) go through the
// channels in one stream of each kind; frames go four columns side by side.
struct StepTraffic {
  size_t channels;
  size_t samples;
  size_t parts;
  size_t fields;
};

// Reads every value, flips the sign of every sum and writes every output.
void trafficRoofline(const double* values, double* sums, double* outputs, StepTraffic traffic);
void trafficRoofline(const float* values, double* sums, float* outputs, StepTraffic traffic);

// A running step of channels channels, whole vectors of them (the remainder
// is left alone), with rows samples each: rows 1 for a sample-based step.
struct FreeStep {
  size_t channels;
  size_t rows;
  bool complex;
  bool stdDev;
};

// The step as the block's kernels take it, every division by a count made a
// multiplication by its reciprocal; a frame as an ongoing run's, with its
// table of counts.
void freeDivider(const double* u, double* sums, double* y, FreeStep step);
void freeDivider(const float* u, double* sums, float* y, FreeStep step);

}  // namespace bench

#endif  // MELQUARVENT_BENCH_BASELINES_H
