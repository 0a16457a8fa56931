// The kernel targets: one row each, widest first. Everything that lists the
// targets takes them from here: the KernelPath enum and the choice of kernels
// (block/stats_kernels.h, block/stats_kernel_dispatch.cpp), the build
// (plugin/CMakeLists.txt reads the rows), the kernel-path and division tests
// and the benchmark.
//
// A row is ROW(name, NAME, KIND, ...):
//   name  the target's files: stats_target_name.h (its vector types and lane
//         operations) and stats_kernels_name.cpp (its kernel table,
//         NAME_STATS_KERNELS, and whether the processor runs it), in
//         plugin/block, or in tests/support for a TESTS target;
//   KIND  X86    in the plug-in on x86-64, but not in its portable-kernels build;
//         ANY    in the plug-in on every processor;
//         TESTS  in the test programs only.
// The rest passes on what the caller gives after ROW.
//
// A new target is its two files and its row; the tests and the benchmark then
// run it wherever the processor has it.
#ifndef MELQUARVENT_BLOCK_STATS_KERNEL_TARGETS_H
#define MELQUARVENT_BLOCK_STATS_KERNEL_TARGETS_H

// clang-format off
#define MELQUARVENT_KERNEL_TARGETS(ROW, ...)  \
  ROW(avx512, AVX512, X86, __VA_ARGS__)       \
  ROW(avx2, AVX2, X86, __VA_ARGS__)           \
  ROW(portable, PORTABLE, ANY, __VA_ARGS__)   \
  ROW(emulated, EMULATED, TESTS, __VA_ARGS__)
// clang-format on

// Whether this build has the plug-in's targets of a kind:
// MELQUARVENT_PLUGIN_TARGET_KIND(...) keeps its arguments where it does and
// drops them where it does not; MELQUARVENT_HAS_KIND_TARGETS is 1 where it
// does, 0 where not.
#if defined(__x86_64__) && !defined(MELQUARVENT_PORTABLE_KERNELS_ONLY)
#define MELQUARVENT_PLUGIN_TARGET_X86(...) __VA_ARGS__
#define MELQUARVENT_HAS_X86_TARGETS 1
#else
#define MELQUARVENT_PLUGIN_TARGET_X86(...)
#define MELQUARVENT_HAS_X86_TARGETS 0
#endif
#define MELQUARVENT_HAS_ANY_TARGETS 1

// EACH(name, NAME) for every target of the plug-in that this build has.
#define MELQUARVENT_PLUGIN_KERNEL_TARGETS(EACH) \
  MELQUARVENT_KERNEL_TARGETS(MELQUARVENT_PLUGIN_TARGET_ROW, EACH)
#define MELQUARVENT_PLUGIN_TARGET_ROW(name, NAME, KIND, EACH) \
  MELQUARVENT_PLUGIN_TARGET_##KIND(EACH(name, NAME))
#define MELQUARVENT_PLUGIN_TARGET_ANY(...) __VA_ARGS__
#define MELQUARVENT_PLUGIN_TARGET_TESTS(...)

// EACH(name, NAME) for every target of the test programs alone.
#define MELQUARVENT_TEST_KERNEL_TARGETS(EACH) \
  MELQUARVENT_KERNEL_TARGETS(MELQUARVENT_TEST_TARGET_ROW, EACH)
#define MELQUARVENT_TEST_TARGET_ROW(name, NAME, KIND, EACH) \
  MELQUARVENT_TEST_TARGET_##KIND(EACH(name, NAME))
#define MELQUARVENT_TEST_TARGET_X86(...)
#define MELQUARVENT_TEST_TARGET_ANY(...)
#define MELQUARVENT_TEST_TARGET_TESTS(...) __VA_ARGS__

#endif  // MELQUARVENT_BLOCK_STATS_KERNEL_TARGETS_H
