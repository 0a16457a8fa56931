// Buffers that are written before they are read: a vector whose new
// elements are left as they are when it grows, so that filling it does not
// clear its memory first (nor fault its fresh pages in twice).
#ifndef PLENVASK_SIM_BASE_UNINITIALISED_BUFFER_H
#define PLENVASK_SIM_BASE_UNINITIALISED_BUFFER_H

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace plenvask::sim {

// std::allocator, but an element made without a value is left uninitialised.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  using value_type = T;
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using UninitialisedBuffer = std::vector<T, UninitialisedAllocator<T>>;

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_UNINITIALISED_BUFFER_H
