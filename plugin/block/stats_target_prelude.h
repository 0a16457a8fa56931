// What a kernel target's source file includes before the target's header:
// every header with functions of external linkage that the kernels use (the
// standard library's among them), so that those are built for the baseline
// and stay portable wherever the linker takes them from. The target's header
// then compiles everything after it for its instruction set.
#ifndef MELQUARVENT_BLOCK_STATS_TARGET_PRELUDE_H
#define MELQUARVENT_BLOCK_STATS_TARGET_PRELUDE_H

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "block/params.h"
#include "block/stats_kernel_targets.h"
#include "block/stats_kernels.h"
#include "block/work_layout.h"

#endif  // MELQUARVENT_BLOCK_STATS_TARGET_PRELUDE_H
