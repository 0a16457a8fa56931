// The running count and its limit.
#include "block/stats_counter.h"

#include "block/stats.h"
#include "plenvask/kob.h"

uint32_t countSample(uint32_t& count) {
  if (count == UINT32_MAX) {
    kobWarnMsgTxt(MSG_COUNTER_OVERFLOW);
    count = 1;
  } else {
    count = count + 1u;
  }
  return count;
}
