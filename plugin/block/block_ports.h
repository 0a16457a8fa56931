// The block's ports: input 0 the data input, input 1 the reset input (only in
// running mode with the reset flag set), output 0 the only output.
#ifndef MELQUARVENT_BLOCK_BLOCK_PORTS_H
#define MELQUARVENT_BLOCK_BLOCK_PORTS_H

#include <cstdint>

constexpr int32_t DATA_INPUT = 0;
constexpr int32_t RESET_INPUT = 1;
constexpr int32_t OUTPUT = 0;

#endif  // MELQUARVENT_BLOCK_BLOCK_PORTS_H
