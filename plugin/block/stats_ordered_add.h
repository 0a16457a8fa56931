// a + b with a's NaN when both are NaNs, in every build and on every path.
// x86 keeps the NaN of an addition's first operand, and the compiler, free
// to swap the operands of a commutative operation, would pick either: so on
// x86 the addition is one instruction whose operands it cannot swap, in the
// legacy SSE encoding (16 bytes at most) or the VEX encoding (any width).
// Each kernel target's lanes take the form of its instruction set
// (block/stats_lanes.h for the baseline); elsewhere the addition is a + b.
#ifndef MELQUARVENT_BLOCK_STATS_ORDERED_ADD_H
#define MELQUARVENT_BLOCK_STATS_ORDERED_ADD_H

#include <type_traits>
#include <utility>

namespace {

// Whether V, an element type or a vector, holds floats.
template <class V>
constexpr bool holdsFloats() {
  if constexpr (std::is_floating_point_v<V>)
    return std::is_same_v<V, float>;
  else
    return std::is_same_v<std::remove_cvref_t<decltype(std::declval<V>()[0])>, float>;
}

#if defined(__x86_64__)
template <bool VEX, class V>
inline V x86OrderedAdd(V a, V b) {
  constexpr bool SINGLE = holdsFloats<V>();
  constexpr bool SCALAR = std::is_floating_point_v<V>;
  if constexpr (VEX) {
    V r;
    if constexpr (SCALAR && SINGLE)
      __asm__("vaddss %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
    else if constexpr (SCALAR)
      __asm__("vaddsd %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
    else if constexpr (SINGLE)
      __asm__("vaddps %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
    else
      __asm__("vaddpd %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
    return r;
  } else {
    static_assert(sizeof(V) <= 16, "wider vectors need a VEX target");
    if constexpr (SCALAR && SINGLE)
      __asm__("addss %1, %0" : "+x"(a) : "x"(b));
    else if constexpr (SCALAR)
      __asm__("addsd %1, %0" : "+x"(a) : "x"(b));
    else if constexpr (SINGLE)
      __asm__("addps %1, %0" : "+x"(a) : "x"(b));
    else
      __asm__("addpd %1, %0" : "+x"(a) : "x"(b));
    return a;
  }
}
#endif

// The addition in the encoding of the source file's own instruction set: a
// kernel target built for the VEX instruction sets defines
// MELQUARVENT_VEX_LANES before it includes this header (a build for them
// throughout defines __AVX__).
template <class V>
inline V baselineOrderedAdd(V a, V b) {
#if defined(__x86_64__) && (defined(MELQUARVENT_VEX_LANES) || defined(__AVX__))
  return x86OrderedAdd<true>(a, b);
#elif defined(__x86_64__)
  return x86OrderedAdd<false>(a, b);
#else
  return a + b;
#endif
}

}  // namespace

#endif  // MELQUARVENT_BLOCK_STATS_ORDERED_ADD_H
