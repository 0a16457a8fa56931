// The statistics of one output step: the block's routine beside the plain
// loop, the compiler's best, the read roofline and (running cases) the
// traffic roofline, the free divider and the Boost peer, and the kernels of
// the processor's other paths, on the same data. Names are
// IMPLEMENTATION/CASE; items are input samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "baselines.h"
#include "bench_cases.h"
#include "block/stats.h"
#include "block/stats_kernels.h"
#include "boost_peer.h"
#include "case_list.h"
#include "plain_peers.h"

namespace bench {
namespace {

// A frame's channels are its columns; otherwise each sample position counts as a channel. A 64x4
// running frame has 4 channels, and the same input taken sample by sample has 256.
size_t channelsOf(const Case& c) {
  return c.mode == Mode::RunningFrame ? static_cast<size_t>(c.cols)
                                      : static_cast<size_t>(c.samples());
}
// Running cases write an output for each input sample, non-running ones a single output per
// column: 64x4 gives 256 or 4.
size_t outputsOf(const Case& c) {
  return c.running() ? static_cast<size_t>(c.samples()) : static_cast<size_t>(c.cols);
}

// Picks the routine by mode and by real or complex input. The counter goes to the running routines
// alone, so a null one is fine for a non-running case.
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
  // Built once, outside the timed loop, and not reset between iterations, so a running case times
  // an ongoing run and not its start.
  auto block = makeBlock(c);
  BlockRecord* S = block->host().record();
  T* y = static_cast<T*>(S->outputPorts[0].signal);
  uint32_t* counter = c.running() ? &block->counter() : nullptr;
  for (auto _ : state) {
    blockRoutine(S, y, c, counter);
    benchmark::ClobberMemory();
  }
  // A complex sample counts as one item although it holds two values, so real and complex rates
  // are both per sample.
  state.SetItemsProcessed(state.iterations() * c.samples());
}

// The kernels of one path, called on the block's own buffers as the block's
// routine calls them on an ongoing run: the block's figures on a processor
// without the wider paths.
template <class T>
void pathBench(benchmark::State& state, Case c, KernelPath path) {
  auto block = makeBlock(c);
  // The lookup can give null for a path; registerCase tests for that before it registers this
  // function, and a new caller must do the same.
  const StatsKernelsOf<T>& k = kernelsOf<T>(*statsKernelsFor(path));
  const T* u = block->host().inputSignal<T>(0);
  T* y = block->host().outputSignal<T>(0);
  double* sums = c.running() ? block->sums() : nullptr;
  // Starts at 1 so that the timed calls continue a run. The sample kernels get the count with the
  // current sample included (2 on the first call), the frame kernels the count before the frame:
  // with 64 rows 1, then 65, then 129.
  uint32_t count = 1;  // samples so far in each channel
  for (auto _ : state) {
    switch (c.mode) {
      case Mode::NonRunning:
        (c.complex ? k.nonRunningComplex : k.nonRunningReal)(u, y, c.rows, c.cols, c.fcn);
        break;
      case Mode::RunningSample:
        (c.complex ? k.runningSampleComplex : k.runningSampleReal)(
            u, sums, y, static_cast<size_t>(c.samples()), ++count, c.fcn);
        break;
      case Mode::RunningFrame:
        (c.complex ? k.runningFrameComplex : k.runningFrameReal)(u, sums, y, c.rows, c.cols, count,
                                                                 c.fcn);
        count += static_cast<uint32_t>(c.rows);
        break;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

template <class T>
std::vector<T> inputOf(const Case& c) {
  // The case's samples come as doubles; building the vector from the range converts them one by
  // one, which rounds them for float.
  const std::vector<double> values = caseInput(c);
  return std::vector<T>(values.begin(), values.end());
}

// The plain loop and the compiler's best share their interface.
template <class T>
struct PlainLoops {
  // The arguments are input, rows, columns, complex flag, statistic and output; the running loops
  // take their state just before the output.
  void (*nonRunning)(const T*, int32_t, int32_t, bool, int32_t, T*);
  // The running loops return an int, which plainBench drops.
  int (*runningSample)(const T*, int32_t, int32_t, bool, int32_t, stats_reference::RunningState,
                       T*);
  int (*runningFrame)(const T*, int32_t, int32_t, bool, int32_t, stats_reference::RunningState, T*);
};

// Times a set of plain loops on vectors of its own, without building a block. The statistic and
// the complex flag are passed at run time, as arguments of the call.
template <class T>
void plainBench(benchmark::State& state, Case c, PlainLoops<T> loops) {
  const std::vector<T> u = inputOf<T>(c);
  std::vector<T> y(outputsOf(c));
  uint32_t counter = 0;
  // Three sums a channel for complex input, two for real, all zero at first. Non-running cases
  // allocate them too but don't pass them on.
  std::vector<double> sums(channelsOf(c) * (c.complex ? 3 : 2));
  // Holds pointers to the counter and the sums, so what one iteration leaves there is what the
  // next one starts from. Both must outlive the loop.
  const stats_reference::RunningState running{&counter, sums.data()};
  for (auto _ : state) {
    switch (c.mode) {
      case Mode::NonRunning:
        loops.nonRunning(u.data(), c.rows, c.cols, c.complex, c.fcn, y.data());
        break;
      case Mode::RunningSample:
        loops.runningSample(u.data(), c.rows, c.cols, c.complex, c.fcn, running, y.data());
        break;
      case Mode::RunningFrame:
        loops.runningFrame(u.data(), c.rows, c.cols, c.complex, c.fcn, running, y.data());
        break;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

template <class T>
void plainLoopBench(benchmark::State& state, Case c) {
  plainBench<T>(state, c,
                {plain_loop::nonRunning, plain_loop::runningSample, plain_loop::runningFrame});
}

template <class T>
void bestBench(benchmark::State& state, Case c) {
  plainBench<T>(
      state, c,
      {compiler_best::nonRunning, compiler_best::runningSample, compiler_best::runningFrame});
}

// The yardsticks read and write the block's own buffers: the same bytes at
// the same addresses.
template <class T>
void rooflineBench(benchmark::State& state, Case c) {
  auto block = makeBlock(c);
  const T* u = block->host().inputSignal<T>(0);
  const size_t parts = c.complex ? 2 : 1;
  // Running samples are read as one column in one stream. Other modes keep their columns, eight at
  // a time for non-running and four for frames: a complex 64x16 non-running input is 16 columns of
  // 128 values, read in two groups of eight.
  const ReadShape shape =
      c.mode == Mode::RunningSample
          ? ReadShape{c.values(), 1, 1}
          : ReadShape{static_cast<size_t>(c.rows) * parts, static_cast<size_t>(c.cols),
                      c.mode == Mode::NonRunning ? size_t{8} : size_t{4}};
  // Nothing is written here, so using the returned sum is what keeps the reads from being dropped.
  for (auto _ : state) benchmark::DoNotOptimize(readRoofline(u, shape));
  state.SetItemsProcessed(state.iterations() * c.samples());
}

template <class T>
void trafficBench(benchmark::State& state, Case c) {
  auto block = makeBlock(c);
  const T* u = block->host().inputSignal<T>(0);
  T* y = block->host().outputSignal<T>(0);
  // One sample a channel, which a frame of one row has too, takes the roofline's sample path; more
  // take its frame path. A complex 64x4 frame gives 4 channels, 64 samples, 2 values a sample and
  // 3 sums a channel.
  const StepTraffic traffic{channelsOf(c),
                            c.mode == Mode::RunningFrame ? static_cast<size_t>(c.rows) : 1u,
                            c.complex ? 2u : 1u, c.complex ? 3u : 2u};
  // Needs a running case, the only kind registered for it. The roofline just flips the signs of
  // these sums, so they don't grow however long the benchmark repeats.
  double* sums = block->sums();
  for (auto _ : state) {
    trafficRoofline(u, sums, y, traffic);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

// Needs a running case, for the sums, and a channel count divisible by eight; registerCase checks
// both.
template <class T>
void freeDividerBench(benchmark::State& state, Case c) {
  auto block = makeBlock(c);
  const T* u = block->host().inputSignal<T>(0);
  T* y = block->host().outputSignal<T>(0);
  double* sums = block->sums();
  const FreeStep step{channelsOf(c),
                      c.mode == Mode::RunningFrame ? static_cast<size_t>(c.rows) : 1u, c.complex,
                      c.fcn == FCN_STD_DEV};
  for (auto _ : state) {
    freeDivider(u, sums, y, step);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

template <class T>
void boostBench(benchmark::State& state, Case c) {
  const std::vector<T> u = inputOf<T>(c);
  std::vector<T> y(outputsOf(c));
  // One peer serves the whole benchmark, so its channels go on accumulating from one iteration to
  // the next.
  BoostPeer<T> peer(channelsOf(c), c.complex);
  const size_t parts = c.complex ? 2 : 1;
  const bool stdDev = c.fcn == FCN_STD_DEV;
  for (auto _ : state) {
    if (c.mode == Mode::RunningSample) {
      // Each sample is its own channel here, so i is the channel, the output and, times parts, the
      // place of the input.
      for (size_t i = 0; i < y.size(); ++i) y[i] = peer.add(i, &u[i * parts], stdDev);
    } else {
      // Columns lie one after another, and a column is one channel fed in row order. With 64 rows
      // and complex input, row 2 of column 1 is sample 66 and starts at value 132.
      const size_t rows = static_cast<size_t>(c.rows);
      for (size_t j = 0; j < static_cast<size_t>(c.cols); ++j)
        for (size_t k = 0; k < rows; ++k)
          y[j * rows + k] = peer.add(j, &u[(j * rows + k) * parts], stdDev);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

// The paths of the plug-in that this processor runs, but for the block's.
std::vector<KernelPath> otherPaths() {
  std::vector<KernelPath> paths;
  for (int32_t path = 0; path < KERNEL_PATH_COUNT; ++path) {
    const StatsKernels* kernels = statsKernelsFor(static_cast<KernelPath>(path));
    if (kernels != nullptr && kernels != &widestStatsKernels())
      paths.push_back(static_cast<KernelPath>(path));
  }
  return paths;
}

template <class T>
void registerCase(const Case& c) {
  const std::string name = caseName(c);
  benchmark::RegisterBenchmark(("block/" + name).c_str(), blockBench<T>, c);
  // The kernels of every other path the processor runs, named by their
  // target (non-running inputs of one row have no kernel).
  for (KernelPath path : otherPaths())
    if (c.running() || c.rows > 1)
      benchmark::RegisterBenchmark((std::string(KERNEL_PATH_NAMES[path]) + "/" + name).c_str(),
                                   pathBench<T>, c, path);
  benchmark::RegisterBenchmark(("plain/" + name).c_str(), plainLoopBench<T>, c);
  benchmark::RegisterBenchmark(("best/" + name).c_str(), bestBench<T>, c);
  benchmark::RegisterBenchmark(("roofline/" + name).c_str(), rooflineBench<T>, c);
  if (c.running()) {
    benchmark::RegisterBenchmark(("traffic/" + name).c_str(), trafficBench<T>, c);
    benchmark::RegisterBenchmark(("boost/" + name).c_str(), boostBench<T>, c);
  }
  // Steps of whole vectors of channels only (of the block's path): the free
  // divider leaves a remainder alone. A frame of one row is a sample-based
  // step, in the sample lanes.
  const StatsKernelsOf<T>& widest = kernelsOf<T>(widestStatsKernels());
  const bool columnLanes = c.mode == Mode::RunningFrame && c.rows > 1;
  const auto lanes = static_cast<size_t>(columnLanes ? widest.columnLanes : widest.sampleLanes);
  if (c.running() && channelsOf(c) % lanes == 0)
    benchmark::RegisterBenchmark(("nodiv/" + name).c_str(), freeDividerBench<T>, c);
}

// The processor and the kernel path, in the report's context.
void describeMachine() {
  const char* keys[][2] = {
      {"cpu family", "cpu_family"}, {"model\t", "cpu_model"}, {"model name", "cpu_name"}};
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  int found = 0;
  while (found < 3 && std::getline(cpuinfo, line)) {
    for (const auto& key : keys) {
      if (line.rfind(key[0], 0) != 0) continue;
      const size_t colon = line.find(':');
      if (colon != std::string::npos && colon + 2 <= line.size())
        benchmark::AddCustomContext(key[1], line.substr(colon + 2));
      ++found;
    }
  }
  benchmark::AddCustomContext("kernel_path", KERNEL_PATH_NAMES[widestStatsKernels().path]);
  // The lanes of each path's vectors: doubles, and floats of the sample-based
  // kernels and of those that transpose ("avx2:4,8,8 portable:2,4,4").
  std::string lanes, others;
  for (int32_t path = 0; path < KERNEL_PATH_COUNT; ++path) {
    const StatsKernels* kernels = statsKernelsFor(static_cast<KernelPath>(path));
    if (kernels == nullptr) continue;
    lanes += std::string(lanes.empty() ? "" : " ") + KERNEL_PATH_NAMES[kernels->path] + ":" +
             std::to_string(kernels->f64.sampleLanes) + "," +
             std::to_string(kernels->f32.sampleLanes) + "," +
             std::to_string(kernels->f32.columnLanes);
  }
  for (KernelPath path : otherPaths())
    others += std::string(others.empty() ? "" : " ") + KERNEL_PATH_NAMES[path];
  benchmark::AddCustomContext("kernel_lanes", lanes);
  benchmark::AddCustomContext("other_kernel_paths", others);
}

// Returns a value only so that a constant's initialiser can call it.
int registerAll() {
  describeMachine();
  for (const Case& c : benchCases()) {
    if (c.single)
      registerCase<float>(c);
    else
      registerCase<double>(c);
  }
  return 0;
}

// Registers the cases during static initialisation, before main runs them. Globals of other source
// files may not be constructed yet, so code called from here must not count on them.
const int REGISTERED = registerAll();

}  // namespace
}  // namespace bench

// Defines main, which parses the library's options and runs what is registered;
// --benchmark_filter=block/ picks the block's own cases.
BENCHMARK_MAIN();
