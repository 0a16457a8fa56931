#include "case_list.h"

#include "block/params.h"

namespace bench {

namespace {

constexpr int32_t VAR = FCN_VARIANCE;
constexpr int32_t STD = FCN_STD_DEV;
constexpr bool REAL = false, COMPLEX = true;
constexpr bool DOUBLE = false, SINGLE = true;

const Case CASES[] = {
    // Non-running: one long column, and many columns in and out of cache.
    {Mode::NonRunning, 1000000, 1, REAL, DOUBLE, VAR},
    {Mode::NonRunning, 1000000, 1, COMPLEX, DOUBLE, VAR},
    {Mode::NonRunning, 64, 64, REAL, DOUBLE, VAR},
    {Mode::NonRunning, 64, 64, COMPLEX, DOUBLE, VAR},
    {Mode::NonRunning, 1024, 256, REAL, DOUBLE, VAR},
    {Mode::NonRunning, 1024, 256, REAL, DOUBLE, STD},
    {Mode::NonRunning, 1024, 256, REAL, SINGLE, VAR},
    {Mode::NonRunning, 1024, 256, COMPLEX, DOUBLE, VAR},
    {Mode::NonRunning, 4096, 1024, REAL, DOUBLE, VAR},
    {Mode::NonRunning, 4096, 1024, COMPLEX, DOUBLE, VAR},
    // Running, sample-based: one channel per element.
    {Mode::RunningSample, 1, 1, REAL, DOUBLE, VAR},
    {Mode::RunningSample, 1, 1, COMPLEX, DOUBLE, VAR},
    {Mode::RunningSample, 64, 1, REAL, DOUBLE, VAR},
    {Mode::RunningSample, 64, 1, REAL, DOUBLE, STD},
    {Mode::RunningSample, 64, 1, COMPLEX, DOUBLE, VAR},
    {Mode::RunningSample, 4096, 1, REAL, DOUBLE, VAR},
    {Mode::RunningSample, 4096, 1, REAL, DOUBLE, STD},
    {Mode::RunningSample, 4096, 1, REAL, SINGLE, VAR},
    {Mode::RunningSample, 4096, 1, COMPLEX, DOUBLE, VAR},
    {Mode::RunningSample, 4096, 1, COMPLEX, DOUBLE, STD},
    {Mode::RunningSample, 1000000, 1, REAL, DOUBLE, VAR},
    {Mode::RunningSample, 1000000, 1, COMPLEX, DOUBLE, VAR},
    // Running, frame-based: one channel per column.
    {Mode::RunningFrame, 1, 64, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 1, 64, COMPLEX, DOUBLE, VAR},
    {Mode::RunningFrame, 1, 4096, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 64, 64, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 64, 64, REAL, DOUBLE, STD},
    {Mode::RunningFrame, 64, 64, COMPLEX, DOUBLE, VAR},
    {Mode::RunningFrame, 1024, 256, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 1024, 256, COMPLEX, DOUBLE, VAR},
    {Mode::RunningFrame, 1024, 256, COMPLEX, DOUBLE, STD},
    {Mode::RunningFrame, 1024, 256, REAL, DOUBLE, STD},
    {Mode::RunningFrame, 1024, 8, REAL, DOUBLE, STD},
    // Frames of 1 to 16 rows with the same samples a step: the kernels take
    // a frame of one row as a sample-based step, frames of fewer rows than
    // lanes as interleaved fields, taller ones through transposes.
    {Mode::RunningFrame, 2, 2048, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 3, 1365, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 4, 1024, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 8, 512, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 16, 256, REAL, DOUBLE, VAR},
    {Mode::RunningFrame, 2, 2048, REAL, DOUBLE, STD},
    {Mode::RunningFrame, 16, 256, REAL, DOUBLE, STD},
    {Mode::RunningFrame, 2, 2048, COMPLEX, DOUBLE, VAR},
    {Mode::RunningFrame, 16, 256, COMPLEX, DOUBLE, VAR},
    {Mode::RunningFrame, 1, 4096, REAL, SINGLE, VAR},
    {Mode::RunningFrame, 2, 2048, REAL, SINGLE, VAR},
    {Mode::RunningFrame, 3, 1365, REAL, SINGLE, VAR},
    {Mode::RunningFrame, 4, 1024, REAL, SINGLE, VAR},
    {Mode::RunningFrame, 16, 256, REAL, SINGLE, VAR},
    // Single precision over many columns, so that the counts a timed run
    // reaches stay where float counts are exact in a reciprocal (2^22).
    {Mode::RunningFrame, 64, 1024, REAL, SINGLE, VAR},
    {Mode::RunningFrame, 64, 1024, REAL, SINGLE, STD},
    {Mode::RunningFrame, 64, 1024, COMPLEX, SINGLE, STD},
};

}  // namespace

std::span<const Case> benchCases() {
  return CASES;
}

}  // namespace bench
