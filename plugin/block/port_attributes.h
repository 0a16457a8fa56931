// The host-interpreted bits that set-up writes into the ports' attributes
// words and the block's options word. Their meaning is the host's; the block
// only sets them to the values the host expects of it.
#ifndef MELQUARVENT_BLOCK_PORT_ATTRIBUTES_H
#define MELQUARVENT_BLOCK_PORT_ATTRIBUTES_H

#include <cstdint>

// Input port attributes (frameData, bits 3-4, is in frame_data.h).
constexpr uint32_t INPUT_ATTR_FLAG_BIT0 = 1u << 0;  // cleared by set-up
constexpr int INPUT_ATTR_FIELD_SHIFT = 1;           // two-bit field, bits 1-2
constexpr uint32_t INPUT_ATTR_FIELD_MASK = 3u << INPUT_ATTR_FIELD_SHIFT;
constexpr uint32_t INPUT_ATTR_FIELD_VALUE = 1;      // set-up's value of the field
constexpr uint32_t INPUT_ATTR_FLAG_BIT5 = 1u << 5;  // set by set-up

// Output port attributes (frameData, bits 2-3, is in frame_data.h).
constexpr int OUTPUT_ATTR_FIELD_SHIFT = 0;  // two-bit field, bits 0-1
constexpr uint32_t OUTPUT_ATTR_FIELD_MASK = 3u << OUTPUT_ATTR_FIELD_SHIFT;
constexpr uint32_t OUTPUT_ATTR_FIELD_VALUE = 1;  // set-up's value of the field

// The block's options word as set-up leaves it: bits 1 and 19.
constexpr uint32_t OPTION_BIT1 = 1u << 1;
constexpr uint32_t OPTION_BIT19 = 1u << 19;
constexpr uint32_t BLOCK_OPTIONS = OPTION_BIT1 | OPTION_BIT19;
static_assert(BLOCK_OPTIONS == 0x00080002u);

// Replaces the bits of mask in word with value shifted to shift.
constexpr uint32_t withField(uint32_t word, uint32_t mask, int shift, uint32_t value) {
  return (word & ~mask) | ((value << shift) & mask);
}

#endif  // MELQUARVENT_BLOCK_PORT_ATTRIBUTES_H
