/* The two-bit frameData field of a port's attributes word: both bits set is
 * FRAMES_INHERITED; otherwise the low bit is the value. Reading gives
 * FRAMES_INHERITED whenever the high bit is set. */
#ifndef PLENVASK_FRAME_DATA_H
#define PLENVASK_FRAME_DATA_H

#include <stdint.h>

#include "plenvask/block_record.h"
#include "plenvask/host_constants.h"

enum {
  INPUT_FRAME_DATA_SHIFT = 3, /* bits 3-4 of an input port's attributes */
  OUTPUT_FRAME_DATA_SHIFT = 2 /* bits 2-3 of an output port's attributes */
};

/* The field's two bits for a frame value: 3 for FRAMES_INHERITED, else the
 * low bit. */
static inline uint32_t encodeFrameData(int32_t frame) {
  return frame == FRAMES_INHERITED ? 3u : (uint32_t)frame & 1u;
}

static inline int32_t readFrameData(uint32_t attributes, int shift) {
  if ((attributes >> (shift + 1)) & 1u) return FRAMES_INHERITED;
  return (int32_t)((attributes >> shift) & 1u);
}

/* attributes with the two bits at shift replaced by frame's encoding. */
static inline uint32_t writeFrameData(uint32_t attributes, int shift, int32_t frame) {
  return (attributes & ~(3u << shift)) | (encodeFrameData(frame) << shift);
}

static inline int32_t inputFrameData(const InputPortRecord* port) {
  return readFrameData(port->attributes, INPUT_FRAME_DATA_SHIFT);
}
static inline int32_t outputFrameData(const OutputPortRecord* port) {
  return readFrameData(port->attributes, OUTPUT_FRAME_DATA_SHIFT);
}
static inline void setInputFrameData(InputPortRecord* port, int32_t frame) {
  port->attributes = writeFrameData(port->attributes, INPUT_FRAME_DATA_SHIFT, frame);
}
static inline void setOutputFrameData(OutputPortRecord* port, int32_t frame) {
  port->attributes = writeFrameData(port->attributes, OUTPUT_FRAME_DATA_SHIFT, frame);
}

#endif /* PLENVASK_FRAME_DATA_H */
