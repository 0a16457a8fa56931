// The whole output step as the host makes it (flag 104 through kobFunction)
// beside the step method and the routine called directly, and the cost per
// sample of one case from 1 to 10^7 samples.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_cases.h"
#include "block/stats.h"
#include "entry/plenvask.h"
#include "kit/host_arrays.h"

namespace bench {
namespace {

enum class Entry { Host, Method, Routine };

void callRoutine(BlockRecord* S, const Case& c) {
  double* y = static_cast<double*>(S->outputPorts[0].signal);
  if (c.running()) {
    uint32_t* counter = static_cast<uint32_t*>(S->workVectors[0].data);
    return stdVarRunningSampleReal(S, y, c.rows, c.cols, counter, c.fcn);
  }
  stdVarNonRunningReal(S, y, c.rows, c.cols, c.fcn);
}

void stepBench(benchmark::State& state, Case c, Entry entry) {
  auto block = makeBlock(c);
  BlockRecord* S = block->host().record();
  plenvask::kit::Array flag = plenvask::kit::makeScalar(104.0);
  ArrayHandle left[2] = {nullptr, reinterpret_cast<ArrayHandle>(S)};
  ArrayHandle right[4] = {nullptr, nullptr, nullptr, flag.get()};
  for (auto _ : state) {
    switch (entry) {
      case Entry::Host:
        kobFunction(-1, left, 4, right);
        break;
      case Entry::Method:
        mdlComputeOutputs(S, 0);
        break;
      case Entry::Routine:
        callRoutine(S, c);
        break;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

void registerStep(const char* label, const Case& c) {
  const std::string name = std::string("step/") + label;
  benchmark::RegisterBenchmark((name + "/kobFunction").c_str(), stepBench, c, Entry::Host);
  benchmark::RegisterBenchmark((name + "/mdlComputeOutputs").c_str(), stepBench, c, Entry::Method);
  benchmark::RegisterBenchmark((name + "/routine").c_str(), stepBench, c, Entry::Routine);
}

void scalingBench(benchmark::State& state, Case c) {
  auto block = makeBlock(c);
  BlockRecord* S = block->host().record();
  for (auto _ : state) {
    callRoutine(S, c);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.samples());
}

int registerAll() {
  registerStep("RunningSample/real/double/std/1x1",
               {Mode::RunningSample, 1, 1, false, false, FCN_STD_DEV});
  registerStep("NonRunning/real/double/var/64x64",
               {Mode::NonRunning, 64, 64, false, false, FCN_VARIANCE});
  for (int32_t samples = 1; samples <= 10000000; samples *= 10) {
    const Case running{Mode::RunningSample, samples, 1, false, false, FCN_VARIANCE};
    benchmark::RegisterBenchmark(
        ("scaling/RunningSample/real/double/var/" + std::to_string(samples)).c_str(), scalingBench,
        running);
    if (samples < 64) continue;
    const Case columns{Mode::NonRunning, samples / 16, 16, false, false, FCN_VARIANCE};
    benchmark::RegisterBenchmark(
        ("scaling/NonRunning/real/double/var/" + std::to_string(samples / 16) + "x16").c_str(),
        scalingBench, columns);
  }
  return 0;
}

const int REGISTERED = registerAll();

}  // namespace
}  // namespace bench
