// Output steps allocate nothing: counting replacements of the global
// allocation functions, and link-time wrappers of the C allocator and the
// host's allocator, around long runs of steps made straight through
// kobFunction with a FLAG array built beforehand.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "kit/host_arrays.h"
#include "plenvask/kob.h"
#include "stats_block.h"

namespace {
// Counts heap requests made while a switch is on, then asserts that a long run of output steps
// made none. The operators new, the C allocator wrappers and the two host allocator wrappers all
// pass through noteAllocation, which adds to the shared counter only while counting is true. The
// test builds the block, its input and the call arguments first, raises the switch around the step
// loop and lowers it before any expectation runs. A last test allocates on purpose to show that
// the switch and the counter work.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Runs inside every replaced allocator, so it must not allocate itself: that would call back into
// the allocator it is counting.
void noteAllocation() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
}
}  // namespace

extern "C" {
// The linker supplies the __real_ names when it is given --wrap for each symbol; it then also
// sends references to malloc and the others to the __wrap_ versions. Each pair must keep the same
// signature as the function it stands in for.
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
int __real_posix_memalign(void** block, size_t alignment, size_t size);
void* __real_qyCalloc(size_t count, size_t size);
ArrayHandle __real_qyCreateDoubleMatrix(size_t rows, size_t columns, int complexity);

void* __wrap_malloc(size_t size) {
  noteAllocation();
  return __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size) {
  noteAllocation();
  return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, size_t size) {
  noteAllocation();
  return __real_realloc(block, size);
}
void* __wrap_aligned_alloc(size_t alignment, size_t size) {
  noteAllocation();
  return __real_aligned_alloc(alignment, size);
}
int __wrap_posix_memalign(void** block, size_t alignment, size_t size) {
  noteAllocation();
  return __real_posix_memalign(block, alignment, size);
}
// The host's allocator is counted by its own name, so a request shows up whatever that library
// uses underneath. A request that also reaches a wrapped malloc may count twice, which does no
// harm because the test expects exactly zero.
void* __wrap_qyCalloc(size_t count, size_t size) {
  noteAllocation();
  return __real_qyCalloc(count, size);
}
ArrayHandle __wrap_qyCreateDoubleMatrix(size_t rows, size_t columns, int complexity) {
  noteAllocation();
  return __real_qyCreateDoubleMatrix(rows, columns, complexity);
}
}  // extern "C"

namespace {
// Calls __real_malloc rather than malloc so that one new counts once. Size 0 becomes 1 because
// malloc(0) may return null, which would be mistaken for exhausted memory.
void* countedNew(size_t size) {
  noteAllocation();
  if (void* block = __real_malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* countedAlignedNew(size_t size, std::align_val_t alignment) {
  noteAllocation();
  void* block = nullptr;
  // posix_memalign accepts only alignments that are multiples of the pointer size, so an alignment
  // of 4 is raised to 8 on a 64-bit platform.
  const size_t align = std::max(static_cast<size_t>(alignment), sizeof(void*));
  if (__real_posix_memalign(&block, align, size == 0 ? 1 : size) == 0) return block;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) {
  return countedNew(size);
}
void* operator new[](size_t size) {
  return countedNew(size);
}
// Does not share countedNew, because the nothrow form must report exhaustion as null; an exception
// leaving a noexcept function ends the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  noteAllocation();
  return __real_malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  noteAllocation();
  return __real_malloc(size == 0 ? 1 : size);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return countedAlignedNew(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return countedAlignedNew(size, alignment);
}
// Blocks from both malloc and posix_memalign are released with free, so all the delete forms can
// share it. Releases are not counted.
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept {
  std::free(block);
}

namespace {

using stats_test::BlockConfig;
using stats_test::Layout;
using stats_test::StatsBlock;

constexpr int STEP_COUNT = 20000;

// Counts warnings without keeping their texts.
void countWarning(void* context, const char*) {
  ++*static_cast<int*>(context);
}

struct AllocationCase {
  const char* name;
  BlockConfig config;
};

BlockConfig make(Layout layout, int32_t rows, int32_t cols, bool complex, bool running,
                 int32_t dataType = DTYPE_DOUBLE) {
  BlockConfig c;
  c.layout = layout;
  c.rows = rows;
  c.cols = cols;
  c.complex = complex;
  c.running = running;
  c.fcn = FCN_STD_DEV;
  c.resetPort = running;
  c.dataType = dataType;
  return c;
}

const AllocationCase CASES[] = {
    {"NonRunningReal", make(Layout::Matrix, 16, 4, false, false)},
    {"NonRunningComplexSingle", make(Layout::Frame, 16, 4, true, false, DTYPE_SINGLE)},
    {"RunningSampleReal", make(Layout::Matrix, 4, 3, false, true)},
    {"RunningSampleComplex", make(Layout::Vector1D, 8, 1, true, true)},
    {"RunningFrameReal", make(Layout::Frame, 32, 4, false, true, DTYPE_SINGLE)},
    {"RunningFrameComplex", make(Layout::Frame, 32, 4, true, true)},
};

class StepAllocations : public testing::TestWithParam<AllocationCase> {};

// Every step varies the input, resets now and then, and the counter passes
// its limit on the way, so the warning path runs inside the counted region.
TEST_P(StepAllocations, AreZeroOverALongRun) {
  const AllocationCase& c = GetParam();
  StatsBlock block(c.config);
  std::vector<double> values(
      static_cast<size_t>(stats_test::inputElements(c.config)) * (c.config.complex ? 2 : 1), 1.5);
  // Leaves 1000 counts before the limit. A sample-based case passes it in its 1001st step and a
  // 32-row frame in its 32nd, both long before the first reset at step 4999.
  if (c.config.running) block.counter() = 4294967295u - 1000u;
  plenvask::kit::Array flag = plenvask::kit::makeScalar(104.0);
  ArrayHandle left[2] = {nullptr, reinterpret_cast<ArrayHandle>(block.host().record())};
  ArrayHandle right[4] = {nullptr, nullptr, nullptr, flag.get()};
  double* reset = block.hasResetPort() ? block.host().inputSignal<double>(1) : nullptr;
  int warnings = 0;
  // The handler keeps a pointer to the local warnings variable, so it has to be removed below
  // before this function returns.
  kobSetWarningHandler(countWarning, &warnings, nullptr, nullptr);

  allocations = 0;
  counting = true;
  for (int step = 0; step < STEP_COUNT; ++step) {
    values[0] = static_cast<double>(step % 17);
    // setInput runs inside the counted region too, so it must also work without allocating.
    block.setInput(values);
    if (reset != nullptr) *reset = step % 5000 == 4999 ? 1.0 : 0.0;
    kobFunction(-1, left, 4, right);
  }
  // Lowered before the expectations, since the test framework may allocate on its own account.
  counting = false;

  kobSetWarningHandler(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(allocations.load(), 0) << c.name;
  EXPECT_EQ(block.host().errorMessage(), nullptr) << c.name;
  if (c.config.running) {
    EXPECT_GT(warnings, 0) << c.name << ": the counter's limit was passed in the run";
  }
}

INSTANTIATE_TEST_SUITE_P(OutputStep, StepAllocations, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<AllocationCase>& p) {
                           return p.param.name;
                         });

// The counting itself works: an allocation inside the region is seen.
TEST(StepAllocations, CountingSeesAnAllocation) {
  allocations = 0;
  counting = true;
  std::vector<int>* probe = new std::vector<int>(3);
  void* raw = std::malloc(16);
  counting = false;
  delete probe;
  std::free(raw);
  // The vector object, its three-element buffer and the malloc make three requests. The bound is
  // lower because a compiler may merge or drop allocations made by new expressions.
  EXPECT_GE(allocations.load(), 2);
}

}  // namespace
