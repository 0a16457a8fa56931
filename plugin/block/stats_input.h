// What the statistics routines read from the block record: the data input's
// elements and their count.
#ifndef MELQUARVENT_BLOCK_STATS_INPUT_H
#define MELQUARVENT_BLOCK_STATS_INPUT_H

#include <cstddef>
#include <cstdint>

#include "block/block_ports.h"
#include "plenvask/block_record.h"

// The data input's elements; a complex element is two consecutive values.
template <class T>
inline const T* dataInput(const BlockRecord* S) {
  return static_cast<const T*>(S->inputPorts[DATA_INPUT].signal);
}

// rows x cols elements, none for a negative count.
inline size_t elementCount(int32_t rows, int32_t cols) {
  if (rows <= 0 || cols <= 0) return 0;
  return static_cast<size_t>(rows) * static_cast<size_t>(cols);
}

#endif  // MELQUARVENT_BLOCK_STATS_INPUT_H
