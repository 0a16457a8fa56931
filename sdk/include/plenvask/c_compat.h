/* What the platform's headers need to read the same in C and in C++: C
 * linkage for the functions they declare, and a compile-time check. */
#ifndef PLENVASK_C_COMPAT_H
#define PLENVASK_C_COMPAT_H

#ifdef __cplusplus
#define PLENVASK_EXTERN_C_BEGIN extern "C" {
#define PLENVASK_EXTERN_C_END }
#define PLENVASK_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#define PLENVASK_EXTERN_C_BEGIN
#define PLENVASK_EXTERN_C_END
#define PLENVASK_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif

/* The record layouts are checked field by field on LP64 targets (64-bit
 * pointers), the only ones the host is built for. */
#if defined(__LP64__) || defined(_LP64)
#define PLENVASK_LP64 1
#else
#define PLENVASK_LP64 0
#endif

#endif /* PLENVASK_C_COMPAT_H */
