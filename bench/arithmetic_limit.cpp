// The arithmetic limit: the throughput of the operations that bound a step's
// statistics, measured in this binary on this machine, on the vectors the
// block uses (four and eight doubles, eight floats).
//   arith/div/V, arith/sqrt/V: correctly rounded division and square root,
//     twelve independent operations in flight so that only throughput counts;
//   arith/fma-quotient/V: the correctly rounded quotient by a shared divisor
//     b from its reciprocal y: q0 = a * y, r = q0 * b - a, q = q0 - r * y
//     (one multiply, two fused multiply-adds);
//   arith/clock: a chain of dependent integer additions, one per cycle.
// Items are vector operations, or cycles for the clock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "block/stats_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bench {
namespace {

constexpr int CHAINS = 12;
constexpr int64_t BATCH = 1024;

using Run = void (*)(int64_t batches);

void arithBench(benchmark::State& state, Run run, int64_t perBatch) {
  for (auto _ : state) run(BATCH);
  state.SetItemsProcessed(state.iterations() * BATCH * perBatch);
}

#if defined(__x86_64__)

#pragma GCC push_options
#pragma GCC target("avx512f,avx2,fma")

struct Double4 {
  using V = __m256d;
  static V splat(double x) { return _mm256_set1_pd(x); }
  static V div(V a, V b) { return _mm256_div_pd(a, b); }
  static V sqrt(V a) { return _mm256_sqrt_pd(a); }
  static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V fmsub(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
  static V fnmadd(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }
};

struct Double8 {
  using V = __m512d;
  static V splat(double x) { return V{x, x, x, x, x, x, x, x}; }
  static V div(V a, V b) { return _mm512_div_pd(a, b); }
  // The zero-masked form with every lane: GCC 12 warns of the plain form's
  // undefined pass-through.
  static V sqrt(V a) { return _mm512_maskz_sqrt_pd(0xff, a); }
  static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V fmsub(V a, V b, V c) { return _mm512_fmsub_pd(a, b, c); }
  static V fnmadd(V a, V b, V c) { return _mm512_fnmadd_pd(a, b, c); }
};
struct Float8 {
  using V = __m256;
  static V splat(double x) { return _mm256_set1_ps(static_cast<float>(x)); }
  static V div(V a, V b) { return _mm256_div_ps(a, b); }
  static V sqrt(V a) { return _mm256_sqrt_ps(a); }
  static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
  static V fmsub(V a, V b, V c) { return _mm256_fmsub_ps(a, b, c); }
  static V fnmadd(V a, V b, V c) { return _mm256_fnmadd_ps(a, b, c); }
};

enum class Op { Div, Sqrt, FmaQuotient };

template <class O, Op OP>
inline typename O::V apply(typename O::V a, typename O::V b, typename O::V y) {
  if constexpr (OP == Op::Div) return O::div(a, b);
  if constexpr (OP == Op::Sqrt) return O::sqrt(a);
  if constexpr (OP == Op::FmaQuotient) {
    const typename O::V q0 = O::mul(a, y);
    return O::fnmadd(O::fmsub(q0, b, a), y, q0);
  }
}

// A dividend like a running step's sums of squares, the divisor a sample
// count. Each operation takes a copy of the dividend that the compiler sees
// change (a volatile statement, so that no two copies merge) and its result
// is used, so no operation is hoisted or dropped; the copies live in
// registers, so nothing but the operations is timed.
template <class O, Op OP>
void operations(int64_t batches) {
  using V = typename O::V;
  const V dividend = O::splat(40961.318), b = O::splat(4093.0), y = O::splat(1.0 / 4093.0);
  for (int64_t i = 0; i < batches; ++i) {
    for (int k = 0; k < CHAINS; ++k) {
      V a = dividend;
      __asm__ volatile("" : "+x"(a));
      const V q = apply<O, OP>(a, b, y);
      __asm__ volatile("" : : "x"(q));
    }
  }
}

#pragma GCC pop_options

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

template <class O>
void registerType(const char* name, bool fma) {
  const std::string suffix = std::string("/") + name;
  benchmark::RegisterBenchmark(("arith/div" + suffix).c_str(), arithBench, operations<O, Op::Div>,
                               int64_t{CHAINS});
  benchmark::RegisterBenchmark(("arith/sqrt" + suffix).c_str(), arithBench, operations<O, Op::Sqrt>,
                               int64_t{CHAINS});
  if (fma)
    benchmark::RegisterBenchmark(("arith/fma-quotient" + suffix).c_str(), arithBench,
                                 operations<O, Op::FmaQuotient>, int64_t{CHAINS});
}

int registerAll() {
  benchmark::RegisterBenchmark("arith/clock", arithBench, cycles, int64_t{16});
  if (!__builtin_cpu_supports("avx2")) return 0;
  const bool fma = __builtin_cpu_supports("fma");
  registerType<Double4>("double4", fma);
  registerType<Float8>("float8", fma);
  // The vectors of eight doubles of the AVX-512 kernels, where they run.
  if (statsKernelsFor(KERNEL_PATH_AVX512) != nullptr) registerType<Double8>("double8", fma);
  return 0;
}

const int REGISTERED = registerAll();

#endif  // __x86_64__

}  // namespace
}  // namespace bench
