// The statistics of one output step: the block's routine beside the scalar
// loop, the read roofline and (running cases) the traffic roofline and the
// Boost peer, on the same data. Names are IMPLEMENTATION/CASE; items are input samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselines.h"
#include "bench_cases.h"
#include "block/stats.h"
#include "boost_peer.h"
#include "stats_reference.h"

namespace bench {
namespace {

constexpr int32_t VAR = FCN_VARIANCE;
constexpr int32_t STD = FCN_STD_DEV;
constexpr bool REAL = false, COMPLEX = true;
constexpr bool DOUBLE = false, SINGLE = true;

const Case CASES[] = {
    // Non-running: one long column, and many columns in and out of cache.
    {Mode::NonRunning, 1000000, 1, REAL, DOUBLE, VAR},
    {Mode::NonRunning, 1000000, 1, COMPLEX, DOUBLE, VAR},
    {Mode::NonRunning, 64, 64, REAL, DOUBLE, VAR},
    {Mode::NonRunning, 64, 64, COMPLEX, DOUBLE, VAR},
    {Mode::NonRunning, 1024, 256, REAL, DOUBLE, VAR},
    {Mode::NonRunning, 1024, 256, REAL, DOUBLE, STD},
    {Mode::NonRunning, 1024, 256, REAL, SINGLE, VAR},
    {Mode::NonRunning, 1024, 256, COMPLEX, DOUBLE, VAR},
    {Mode::NonRunning, 4096, 1024, REAL, DOUBLE, VAR},
    {Mode::NonRunning, 4096, 1024, COMPLEX, DOUBLE, VAR},
    // Running, sample-based: one channel per element.
    {Mode::RunningSample, 1, 1, REAL, DOUBLE, VAR},
    {Mode::RunningSample, 1, 1, COMPLEX, DOUBLE, VAR},
    {Mode::RunningSample, 64, 1, REAL, DOUBLE, VAR},
    {Mode::RunningSample, 64, 1, REAL, DOUBLE, STD},
    {Mode::RunningSample, 64, 1, COMPLEX, DOUBLE, VAR},
    {Mode::RunningSample, 4096, 1, REAL, DOUBLE, VAR},
    {Mode::RunningSample, 4096, 1, REAL, DOUBLE, STD},
    {Mode::RunningSample, 4096, 1, REAL, SINGLE, VAR},
    {Mode::RunningSample, 4096, 1, COMPLEX, DOUBLE, VAR},
    {Mode::RunningSample, 4096, 1, COMPLEX, DOUBLE, STD},
    {Mode::RunningSample, 1000000, 1, REAL, DOUBLE, VAR},
    {Mode::RunningSample, 1000000, 1, COMPLEX, DOUBLE, VAR},
    // Running, frame-based: one channel per column.
    {Mode::RunningFrame, 1, 64, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 1, 64, COMPLEX, DOUBLE, VAR},
    {Mode::RunningFrame, 64, 64, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 64, 64, REAL, DOUBLE, STD},
    {Mode::RunningFrame, 64, 64, COMPLEX, DOUBLE, VAR},
    {Mode::RunningFrame, 1024, 256, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 1024, 256, COMPLEX, DOUBLE, VAR},
    {Mode::RunningFrame, 1024, 256, COMPLEX, DOUBLE, STD},
};

size_t channelsOf(const Case& c) {
  return c.mode == Mode::RunningFrame ? static_cast<size_t>(c.cols)
                                      : static_cast<size_t>(c.samples());
}
size_t outputsOf(const Case& c) {
  return c.running() ? static_cast<size_t>(c.samples()) : static_cast<size_t>(c.cols);
}

template <class T>
void blockRoutine(BlockRecord* S, T* y, const Case& c, uint32_t* counter) {
  switch (c.mode) {
    case Mode::NonRunning:
      if (c.complex) return stdVarNonRunningComplex(S, y, c.rows, c.cols, c.fcn);
      return stdVarNonRunningReal(S, y, c.rows, c.cols, c.fcn);
    case Mode::RunningSample:
      if (c.complex) return stdVarRunningSampleComplex(S, y, c.rows, c.cols, counter, c.fcn);
      return stdVarRunningSampleReal(S, y, c.rows, c.cols, counter, c.fcn);
    case Mode::RunningFrame:
      if (c.complex) return stdVarRunningFrameComplex(S, y, c.rows, c.cols, counter, c.fcn);
      return stdVarRunningFrameReal(S, y, c.rows, c.cols, counter, c.fcn);
  }
}

template <class T>
void blockBench(benchmark::State& state, Case c) {
  auto block = makeBlock(c);
  BlockRecord* S = block->host().record();
  T* y = static_cast<T*>(S->outputPorts[0].signal);
  uint32_t* counter = c.running() ? &block->counter() : nullptr;
  for (auto _ : state) {
    blockRoutine(S, y, c, counter);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

template <class T>
std::vector<T> inputOf(const Case& c) {
  const std::vector<double> values = caseInput(c);
  return std::vector<T>(values.begin(), values.end());
}

template <class T>
void scalarBench(benchmark::State& state, Case c) {
  const std::vector<T> u = inputOf<T>(c);
  std::vector<T> y(outputsOf(c));
  uint32_t counter = 0;
  std::vector<double> sums(channelsOf(c) * (c.complex ? 3 : 2));
  const stats_reference::RunningState running{&counter, sums.data()};
  for (auto _ : state) {
    switch (c.mode) {
      case Mode::NonRunning:
        stats_reference::nonRunning(u.data(), c.rows, c.cols, c.complex, c.fcn, y.data());
        break;
      case Mode::RunningSample:
        stats_reference::runningSample(u.data(), c.rows, c.cols, c.complex, c.fcn, running,
                                       y.data());
        break;
      case Mode::RunningFrame:
        stats_reference::runningFrame(u.data(), c.rows, c.cols, c.complex, c.fcn, running,
                                      y.data());
        break;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

template <class T>
void rooflineBench(benchmark::State& state, Case c) {
  const std::vector<T> u = inputOf<T>(c);
  for (auto _ : state) benchmark::DoNotOptimize(readRoofline(u.data(), u.size()));
  state.SetItemsProcessed(state.iterations() * c.samples());
}

template <class T>
void trafficBench(benchmark::State& state, Case c) {
  const std::vector<T> u = inputOf<T>(c);
  std::vector<T> y(outputsOf(c));
  const size_t channels = channelsOf(c);
  const StepTraffic traffic{channels, u.size() / channels, c.complex ? 3u : 2u,
                            y.size() / channels};
  std::vector<double> sums(channels * traffic.sumsPer);
  for (auto _ : state) {
    trafficRoofline(u.data(), sums.data(), y.data(), traffic);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

template <class T>
void boostBench(benchmark::State& state, Case c) {
  const std::vector<T> u = inputOf<T>(c);
  std::vector<T> y(outputsOf(c));
  BoostPeer<T> peer(channelsOf(c), c.complex);
  const size_t parts = c.complex ? 2 : 1;
  const bool stdDev = c.fcn == FCN_STD_DEV;
  for (auto _ : state) {
    if (c.mode == Mode::RunningSample) {
      for (size_t i = 0; i < y.size(); ++i) y[i] = peer.add(i, &u[i * parts], stdDev);
    } else {
      const size_t rows = static_cast<size_t>(c.rows);
      for (size_t j = 0; j < static_cast<size_t>(c.cols); ++j)
        for (size_t k = 0; k < rows; ++k)
          y[j * rows + k] = peer.add(j, &u[(j * rows + k) * parts], stdDev);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

template <class T>
void registerCase(const Case& c) {
  const std::string name = caseName(c);
  benchmark::RegisterBenchmark(("block/" + name).c_str(), blockBench<T>, c);
  benchmark::RegisterBenchmark(("scalar/" + name).c_str(), scalarBench<T>, c);
  benchmark::RegisterBenchmark(("roofline/" + name).c_str(), rooflineBench<T>, c);
  if (c.running()) {
    benchmark::RegisterBenchmark(("traffic/" + name).c_str(), trafficBench<T>, c);
    benchmark::RegisterBenchmark(("boost/" + name).c_str(), boostBench<T>, c);
  }
}

int registerAll() {
  for (const Case& c : CASES) {
    if (c.single)
      registerCase<float>(c);
    else
      registerCase<double>(c);
  }
  return 0;
}

const int REGISTERED = registerAll();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
