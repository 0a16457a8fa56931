// The two-bit frameData field of a port's attributes word: both bits set is
// FRAMES_INHERITED; otherwise the low bit is the value.
#ifndef MELQUARVENT_GLUE_FRAME_DATA_H
#define MELQUARVENT_GLUE_FRAME_DATA_H

#include <cstdint>

#include "block_record.h"
#include "host_constants.h"

constexpr int INPUT_FRAME_DATA_SHIFT = 3;   // bits 3-4 of an input port's attributes
constexpr int OUTPUT_FRAME_DATA_SHIFT = 2;  // bits 2-3 of an output port's attributes

// The field's two bits for a frame value: 3 for FRAMES_INHERITED, else the low bit.
constexpr uint32_t encodeFrameData(int32_t frame) {
  return frame == FRAMES_INHERITED ? 3u : static_cast<uint32_t>(frame) & 1u;
}

// FRAMES_INHERITED whenever the high bit is set, else the low bit.
constexpr int32_t readFrameData(uint32_t attributes, int shift) {
  if ((attributes >> (shift + 1)) & 1u) return FRAMES_INHERITED;
  return static_cast<int32_t>((attributes >> shift) & 1u);
}

// Replaces the two bits at shift with the encoding of frame; other bits stay.
constexpr uint32_t writeFrameData(uint32_t attributes, int shift, int32_t frame) {
  return (attributes & ~(3u << shift)) | (encodeFrameData(frame) << shift);
}

inline int32_t inputFrameData(const InputPortRecord& port) {
  return readFrameData(port.attributes, INPUT_FRAME_DATA_SHIFT);
}
inline int32_t outputFrameData(const OutputPortRecord& port) {
  return readFrameData(port.attributes, OUTPUT_FRAME_DATA_SHIFT);
}
inline void setInputFrameData(InputPortRecord& port, int32_t frame) {
  port.attributes = writeFrameData(port.attributes, INPUT_FRAME_DATA_SHIFT, frame);
}
inline void setOutputFrameData(OutputPortRecord& port, int32_t frame) {
  port.attributes = writeFrameData(port.attributes, OUTPUT_FRAME_DATA_SHIFT, frame);
}

static_assert(readFrameData(writeFrameData(0, INPUT_FRAME_DATA_SHIFT, FRAMES_INHERITED),
                            INPUT_FRAME_DATA_SHIFT) == FRAMES_INHERITED);
static_assert(writeFrameData(0xFFu, INPUT_FRAME_DATA_SHIFT, FRAMES_YES) == 0xEFu);
static_assert(readFrameData(writeFrameData(0, OUTPUT_FRAME_DATA_SHIFT, 2),
                            OUTPUT_FRAME_DATA_SHIFT) == FRAMES_NO);

#endif  // MELQUARVENT_GLUE_FRAME_DATA_H
