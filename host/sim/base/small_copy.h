// Copies of a step's port, one move for the usual one-element sizes.
#pragma once

#include <cstddef>
#include <cstring>

namespace plenvask::sim {

// Copies bytes from from to to; the sizes of one real or complex element
// are copied as a move of a size known to the compiler.
inline void copySmall(void* to, const void* from, size_t bytes) {
  switch (bytes) {
    case 4:
      return void(std::memcpy(to, from, 4));
    case 8:
      return void(std::memcpy(to, from, 8));
    case 16:
      return void(std::memcpy(to, from, 16));
    default:
      std::memcpy(to, from, bytes);
  }
}

}  // namespace plenvask::sim
