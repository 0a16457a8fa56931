// The running count: the samples per channel that the running sums hold,
// one unsigned 32-bit counter for every channel.
#ifndef MELQUARVENT_BLOCK_STATS_COUNTER_H
#define MELQUARVENT_BLOCK_STATS_COUNTER_H

#include <cstdint>

#include "block/stats.h"
#include "plenvask/kob.h"

// Counts one more sample and returns the new count. 1 means the sums start
// again from this sample: the count was 0 (the sums were cleared), or it had
// reached its limit, which warns once and restarts the count.
inline uint32_t countSample(uint32_t& count) {
  if (count == UINT32_MAX) {
    kobWarnMsgTxt(MSG_COUNTER_OVERFLOW);
    count = 1;
  } else {
    count = count + 1u;
  }
  return count;
}

#endif  // MELQUARVENT_BLOCK_STATS_COUNTER_H
