// The arithmetic limit: the throughput of the operations that bound a step's
// statistics, measured in this binary on this machine, on the vectors of
// every kernel target that the processor runs (each built under its target,
// bench/target_probes.cpp.in):
//   arith/div/V, arith/sqrt/V: correctly rounded division and square root,
//     twelve independent operations in flight so that only throughput counts;
//   arith/fma-quotient/V: the correctly rounded quotient by a shared divisor
//     b from its reciprocal y: q0 = a * y, r = q0 * b - a, q = q0 - r * y
//     (one multiply, two fused multiply-adds), where the target has them;
//   arith/clock: a chain of dependent integer additions, one per cycle.
// V is doubleL or floatL, L lanes; a width two targets share is timed on
// the wider one. Items are vector operations, or cycles for the clock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <set>
#include <string>

#include "block/stats_kernels.h"
#include "target_probes.h"

namespace bench {
namespace {

constexpr int64_t BATCH = 1024;

void arithBench(benchmark::State& state, ArithRun run, int64_t perBatch) {
  for (auto _ : state) run(BATCH);
  state.SetItemsProcessed(state.iterations() * BATCH * perBatch);
}

#if defined(__x86_64__)
// Sixteen dependent additions a pass; the loop's own instructions run beside them.
void cycles(int64_t batches) {
  uint64_t x = 0;
  for (int64_t i = 0; i < batches; ++i)
    __asm__ volatile(
        ".rept 16\n\t"
        "add $1, %0\n\t"
        ".endr"
        : "+r"(x));
}
#endif

void registerProbe(const ArithProbe& probe) {
  const std::string suffix =
      std::string(probe.single ? "/float" : "/double") + std::to_string(probe.lanes);
  const int64_t chains = ARITH_CHAINS;
  benchmark::RegisterBenchmark(("arith/div" + suffix).c_str(), arithBench, probe.divide, chains);
  benchmark::RegisterBenchmark(("arith/sqrt" + suffix).c_str(), arithBench, probe.squareRoot,
                               chains);
  if (probe.fusedQuotient != nullptr)
    benchmark::RegisterBenchmark(("arith/fma-quotient" + suffix).c_str(), arithBench,
                                 probe.fusedQuotient, chains);
}

int registerAll() {
#if defined(__x86_64__)
  benchmark::RegisterBenchmark("arith/clock", arithBench, cycles, int64_t{16});
#endif
  std::set<std::pair<bool, int32_t>> timed;
  for (int32_t path = 0; path < KERNEL_PATH_COUNT; ++path) {
    const TargetProbes* probes = probesFor(static_cast<KernelPath>(path));
    if (probes == nullptr || statsKernelsFor(static_cast<KernelPath>(path)) == nullptr) continue;
    for (const ArithProbe& probe : probes->arith)
      if (timed.insert({probe.single, probe.lanes}).second) registerProbe(probe);
  }
  return 0;
}

const int REGISTERED = registerAll();

}  // namespace
}  // namespace bench
