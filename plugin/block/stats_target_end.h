// The end of a kernel target's functions (block/stats_target_avx2.h): the
// target pragma its header pushed, if any, is popped.
#if defined(__clang__) && defined(MELQUARVENT_TARGET_PUSHED)
#pragma clang attribute pop
#endif
