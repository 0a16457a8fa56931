// The benchmark's probes of one kernel target, over the vector types of its
// header (KernelTarget), which the generated source includes first.
#ifndef MELQUARVENT_BENCH_TARGET_PROBE_BODIES_H
#define MELQUARVENT_BENCH_TARGET_PROBE_BODIES_H

#include <cstdint>
#include <type_traits>

#include "block/stat_formulas.h"
#include "block/stats_division.h"
#include "block/stats_lanes.h"
#include "free_divider_step.h"
#include "target_probes.h"

namespace bench {

namespace {

enum class Op { Div, Sqrt, FusedQuotient };

// Keeps v in a register while the compiler sees it change or be used.
template <class V>
inline void opaque(V& v) {
#if defined(__x86_64__)
  __asm__ volatile("" : "+x"(v));
#else
  __asm__ volatile("" : "+m"(v));
#endif
}

// ARITH_CHAINS independent operations a batch, on a dividend like a running
// step's sums of squares and a divisor like a sample count. Each operation
// takes a copy of the dividend that the compiler sees change (so that no two
// copies merge) and its result is used, so no operation is hoisted or
// dropped; the copies live in registers, so nothing but the operations is
// timed.
template <class V, Op OP>
void operations(int64_t batches) {
  using T = Elem<V>;
  const V dividend = splat<V>(T(40961.318)), b = splat<V>(T(4093.0));
  const V y = splat<V>(T(1)) / b;
  for (int64_t i = 0; i < batches; ++i) {
    for (int k = 0; k < ARITH_CHAINS; ++k) {
      V a = dividend;
      opaque(a);
      V q;
      if constexpr (OP == Op::Div)
        q = a / b;
      else if constexpr (OP == Op::Sqrt)
        q = squareRootOf(a);
      else
        q = sharedQuotient(a, b, y);
      opaque(q);
    }
  }
}

template <class V, class Division>
constexpr ArithProbe arithOf() {
  constexpr bool FUSED = !std::is_same_v<Division, TrueDivision>;
  ArithRun fused = nullptr;
  if constexpr (FUSED) fused = operations<V, Op::FusedQuotient>;
  return {std::is_same_v<Elem<V>, float>, LANES<V>, operations<V, Op::Div>, operations<V, Op::Sqrt>,
          fused};
}

template <class Target>
void freeDividerOf(const double* u, double* sums, double* y, FreeStep s) {
  freeStep<typename Target::Double, typename Target::Double>(u, sums, y, s);
}
template <class Target>
void freeDividerSingleOf(const float* u, double* sums, float* y, FreeStep s) {
  freeStep<typename Target::Float, typename Target::FloatColumns>(u, sums, y, s);
}

template <class Target>
constexpr TargetProbes probesOfTarget() {
  using Division = typename Target::Division;
  return {
      freeDividerOf<Target>,
      freeDividerSingleOf<Target>,
      {arithOf<typename Target::Double, Division>(), arithOf<typename Target::Float, Division>(),
       arithOf<typename Target::FloatColumns, Division>()}};
}

}  // namespace

}  // namespace bench

#endif  // MELQUARVENT_BENCH_TARGET_PROBE_BODIES_H
