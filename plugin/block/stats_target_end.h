// The end of a kernel target's functions (block/stats_target_avx2.h).
#if defined(__clang__)
#pragma clang attribute pop
#endif
