// The whole output step as the host makes it (flag 104 through kobFunction)
// beside the step method and the routine called directly; the cost per
// sample of one case from 1 to 10^7 samples; and a step of one running
// sample through each layer of the host, from the block's kobFunction up to
// the session's step loop, the way each layer paid for a call before a run
// of steps paid once for what they share, and the way it pays now.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "bench_cases.h"
#include "block/stats.h"
#include "entry/plenvask.h"
#include "kit/call_run.h"
#include "kit/host_arrays.h"
#include "plenvask/kob.h"
#include "plenvask/qy.h"
#include "sim/engine/plugin_library.h"
#include "sim/engine/simulation.h"
#include "sim/input/csv_layout.h"
#include "sim/input/input_file.h"
#include "sim/input/table_reader.h"
#include "sim/run/crash_watch.h"
#include "sim/run/session.h"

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

// The layers of one step of one running sample (the variance): each adds
// what one layer of the host does around the block's kobFunction, on the
// block loaded from its library and set up by the simulation host.
enum class Layer {
  KobFunction,     // the floor: the block's entry called directly
  KobCallEntry,    // + libkob's jump point, per call
  MemoryScope,     // + a libqy memory scope opened and closed, per call
  WarningHandler,  // + the warning handler installed and removed, per call
  KitCallEntry,    // the kit's one call: all of the above, the outcome
  BlockHostCall,   // BlockHost::call(104): the flag, the outcome's error message
  CallRun,         // a run's call: scope, handler and jump point once per run
  MethodRun,       // BlockHost's method run: the flag and callArg set, told() read
  OutputRun,       // the simulation's output run: the step counted, told() acted on
  Watched,         // + the crash watch told of each call
  Reported,        // + the step the crash report names, set and cleared
};

const plenvask::sim::PluginLibrary& blockLibrary() {
  static const plenvask::sim::PluginLibrary library(MELQUARVENT_MODULE_PATH);
  return library;
}

plenvask::sim::SimulationSetup runningSample() {
  plenvask::sim::SimulationSetup setup;
  setup.params = {0.0, 1.0, 0.0};
  return setup;
}

std::unique_ptr<plenvask::sim::Simulation> startedSimulation() {
  auto simulation =
      std::make_unique<plenvask::sim::Simulation>(blockLibrary().entry(), blockLibrary().name(),
                                                  runningSample(), [](long, const std::string&) {});
  simulation->initialise();
  simulation->propagate();
  simulation->declareWork();
  simulation->start();
  return simulation;
}

void noWarning(void*, const char*) noexcept {}

void layerBench(benchmark::State& state, Layer layer) {
  auto simulation = startedSimulation();
  plenvask::kit::BlockHost& host = simulation->host();
  const KobEntry entry = blockLibrary().entry();
  plenvask::kit::Array flag = plenvask::kit::makeScalar(104.0);
  ArrayHandle left[2] = {nullptr, reinterpret_cast<ArrayHandle>(host.record())};
  ArrayHandle right[4] = {nullptr, nullptr, nullptr, flag.get()};
  char text[KOB_MAX_ERROR_TEXT];
  plenvask::kit::WarningCapture capture;
  if (layer >= Layer::Watched) host.setCallWatch(&plenvask::sim::crashWatch());
  switch (layer) {
    case Layer::KobFunction:
      for (auto _ : state) entry(-1, left, 4, right);
      break;
    case Layer::KobCallEntry:
      for (auto _ : state) kobCallEntry(entry, -1, left, 4, right, text, sizeof text);
      break;
    case Layer::MemoryScope:
      for (auto _ : state) {
        QyScope* scope = qyOpenScope();
        kobCallEntry(entry, -1, left, 4, right, text, sizeof text);
        qyCloseScope(scope);
      }
      break;
    case Layer::WarningHandler:
      for (auto _ : state) {
        QyScope* scope = qyOpenScope();
        KobWarningHandler previous = nullptr;
        void* previousContext = nullptr;
        kobSetWarningHandler(noWarning, nullptr, &previous, &previousContext);
        kobCallEntry(entry, -1, left, 4, right, text, sizeof text);
        kobSetWarningHandler(previous, previousContext, nullptr, nullptr);
        qyCloseScope(scope);
      }
      break;
    case Layer::KitCallEntry:
      for (auto _ : state) {
        plenvask::kit::CallOutcome outcome;
        plenvask::kit::callEntry(entry, -1, left, 4, right, 104.0, nullptr, capture, outcome);
        benchmark::DoNotOptimize(outcome.raised);
      }
      break;
    case Layer::BlockHostCall:
      for (auto _ : state) benchmark::DoNotOptimize(host.call(104.0).raised);
      break;
    case Layer::CallRun: {
      plenvask::kit::CallRun run(entry, {left[0], left[1]},
                                 {right[0], right[1], right[2], right[3]}, 104.0, nullptr, capture);
      auto loop = [&state, &run] {
        for (auto _ : state) {
          run.call();
          benchmark::DoNotOptimize(run.warned());
        }
      };
      run.loop(loop);
      break;
    }
    case Layer::MethodRun: {
      plenvask::kit::BlockHost::MethodRun run(host, 104.0, 0);
      auto loop = [&state, &run] {
        for (auto _ : state) {
          run.call();
          benchmark::DoNotOptimize(run.told());
        }
      };
      run.loop(loop);
      break;
    }
    case Layer::OutputRun:
    case Layer::Watched:
    case Layer::Reported: {
      plenvask::sim::Simulation::OutputRun run(*simulation);
      const bool reported = layer == Layer::Reported;
      auto loop = [&state, &run, &simulation, reported] {
        for (auto _ : state) {
          if (reported) plenvask::sim::setReportedStep(simulation->steps() + 1);
          run.step();
          if (reported) plenvask::sim::setReportedStep(0);
        }
      };
      run.loop(loop);
      break;
    }
  }
  host.setCallWatch(nullptr);
  state.SetItemsProcessed(state.iterations());
}

// The session of the block loaded from its library, one running sample.
std::unique_ptr<plenvask::sim::Session> startedSession(bool accuracyCheck) {
  plenvask::sim::SessionSetup setup;
  setup.blockPath = MELQUARVENT_MODULE_PATH;
  setup.params = {{0.0, ""}, {1.0, ""}, {0.0, ""}};
  setup.accuracyCheck = accuracyCheck;
  auto session = std::make_unique<plenvask::sim::Session>(setup, [](long, const std::string&) {});
  session->initialise();
  session->propagate();
  session->declareWork();
  session->start();
  return session;
}

// Each step's sample from an array, each output into another, 8 bytes each
// way as the Python package moves them.
class ArrayFeed : public plenvask::sim::StepFeed {
 public:
  explicit ArrayFeed(const std::vector<double>& input) : input_(input) {}
  bool fill(long step, const plenvask::sim::PortSignal& data,
            const plenvask::sim::PortSignal&) override {
    std::memcpy(data.data, &input_[static_cast<size_t>(step - 1) % input_.size()], sizeof(double));
    return true;
  }

 private:
  const std::vector<double>& input_;
};

class ArraySink : public plenvask::sim::StepSink {
 public:
  explicit ArraySink(std::vector<double>& output) : output_(output) {}
  void take(long step, const plenvask::sim::PortSignal& port) override {
    std::memcpy(&output_[static_cast<size_t>(step - 1) % output_.size()], port.data,
                sizeof(double));
  }

 private:
  std::vector<double>& output_;
};

// The session's single step (the per-call path) and its step loop over
// whole arrays, with and without the accuracy check, which the loop may run
// behind the steps on a thread of its own.
void sessionBench(benchmark::State& state, bool loop, bool accuracyCheck, bool behind) {
  auto session = startedSession(accuracyCheck);
  constexpr long STEPS_PER_ROUND = 1 << 16;
  std::vector<double> input = caseInput({Mode::RunningSample, STEPS_PER_ROUND, 1, false, false, 0});
  std::vector<double> output(input.size());
  ArrayFeed feed(input);
  ArraySink sink(output);
  for (auto _ : state) {
    if (!loop) {
      for (long i = 0; i < STEPS_PER_ROUND; ++i) {
        feed.fill(session->steps() + 1, session->dataPort(), session->resetPort());
        session->step();
        sink.take(session->steps(), session->outputPort());
      }
      continue;
    }
    session->run(feed, sink, {session->steps() + STEPS_PER_ROUND, nullptr, nullptr, behind});
  }
  benchmark::DoNotOptimize(output.data());
  state.SetItemsProcessed(state.iterations() * STEPS_PER_ROUND);
}

// The text input's own yardstick: the file named by PLENVASK_TEXT_FILE read
// and parsed by the table reader alone, on one thread, as plenvask-sim reads
// it, without a step or an output.
void parseAloneBench(benchmark::State& state, std::string path) {
  long lines = 0;
  for (auto _ : state) {
    plenvask::sim::InputFile file(path);
    plenvask::sim::TableReader reader(file.stream(), file.name(), {false, DTYPE_DOUBLE}, 0,
                                      plenvask::sim::TextLayout{});
    reader.width();
    std::vector<double> parts;
    lines = 0;
    while (reader.next(parts)) ++lines;
    benchmark::DoNotOptimize(parts.data());
  }
  state.SetItemsProcessed(state.iterations() * lines);
}

void registerLayers() {
  const std::pair<const char*, Layer> layers[] = {
      {"1-kobFunction", Layer::KobFunction},    {"2-kobCallEntry", Layer::KobCallEntry},
      {"3-memory-scope", Layer::MemoryScope},   {"4-warning-handler", Layer::WarningHandler},
      {"5-kit-callEntry", Layer::KitCallEntry}, {"6-BlockHost-call", Layer::BlockHostCall},
      {"7-CallRun-call", Layer::CallRun},       {"8-MethodRun-call", Layer::MethodRun},
      {"9-OutputRun-step", Layer::OutputRun},   {"10-crash-watch", Layer::Watched},
      {"11-reported-step", Layer::Reported},
  };
  // On a machine shared with other work the fastest of interleaved
  // repetitions is the layer's own cost (--benchmark_repetitions with
  // --benchmark_enable_random_interleaving).
  const auto fastest = [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
  };
  for (const auto& [name, layer] : layers)
    benchmark::RegisterBenchmark((std::string("host/") + name).c_str(), layerBench, layer)
        ->ComputeStatistics("min", fastest);
  const std::tuple<const char*, bool, bool, bool> sessions[] = {
      {"host/12-Session-step/check", false, true, false},
      {"host/12-Session-step/no-check", false, false, false},
      {"host/13-Session-run/no-check", true, false, false},
      {"host/13-Session-run/check", true, true, false},
      {"host/13-Session-run/check-behind", true, true, true},
  };
  for (const auto& [name, loop, check, behind] : sessions)
    benchmark::RegisterBenchmark(name, sessionBench, loop, check, behind)
        ->ComputeStatistics("min", fastest);
}

int registerAll() {
  registerLayers();
  if (const char* path = std::getenv("PLENVASK_TEXT_FILE"))
    benchmark::RegisterBenchmark("text/parse-alone", parseAloneBench, std::string(path))
        ->Unit(benchmark::kMillisecond);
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
