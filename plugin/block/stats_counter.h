// The running count: the samples per channel that the running sums hold,
// one unsigned 32-bit counter for every channel.
#ifndef MELQUARVENT_BLOCK_STATS_COUNTER_H
#define MELQUARVENT_BLOCK_STATS_COUNTER_H

#include <cstdint>

// Counts one more sample and returns the new count. 1 means the sums start
// again from this sample: the count was 0 (the sums were cleared), or it had
// reached its limit, which warns once and restarts the count.
uint32_t countSample(uint32_t& count);

#endif  // MELQUARVENT_BLOCK_STATS_COUNTER_H
