// The program's own malloc, calloc, realloc and free, over the C library's
// allocator, with the counting and tracking of block windows. Built only
// without a sanitizer (PLENVASK_VALIDATE_COUNTING).
#include "validate/alloc_counter.h"

#include <cstdint>

#if PLENVASK_VALIDATE_COUNTING

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {

constexpr size_t TABLE_SIZE = size_t{1} << 16;  // a power of two
constexpr size_t PROTECTED_LIMIT = 64;
// A slot whose block was freed; the probe runs on past it.
void* tombstone() {
  return reinterpret_cast<void*>(uintptr_t{1});
}

// The allocator's state: one per process, as the allocator itself is.
struct Counter {
  int windowDepth = 0;
  long allocations = 0;
  bool tracking = false;
  void* followed[TABLE_SIZE] = {};
  size_t used = 0;  // slots holding a block or a tombstone
  bool overflowed = false;
  const void* protectedBlocks[PROTECTED_LIMIT] = {};
  size_t protectedCount = 0;
  size_t hostBlocksFreed = 0;
};
Counter counter;

size_t slotOf(const void* block) {
  return (reinterpret_cast<uintptr_t>(block) >> 4) * 0x9E3779B97F4A7C15u & (TABLE_SIZE - 1);
}

void follow(void* block) {
  if (counter.used * 2 >= TABLE_SIZE) {
    counter.overflowed = true;
    return;
  }
  size_t slot = slotOf(block);
  while (counter.followed[slot] != nullptr && counter.followed[slot] != tombstone())
    slot = (slot + 1) & (TABLE_SIZE - 1);
  if (counter.followed[slot] == nullptr) ++counter.used;
  counter.followed[slot] = block;
}

// Forgets block; whether it was followed.
bool forget(const void* block) {
  for (size_t slot = slotOf(block); counter.followed[slot] != nullptr;
       slot = (slot + 1) & (TABLE_SIZE - 1)) {
    if (counter.followed[slot] == block) {
      counter.followed[slot] = tombstone();
      return true;
    }
  }
  return false;
}

void note(void* block) {
  if (counter.windowDepth == 0) return;
  ++counter.allocations;
  if (counter.tracking && block != nullptr) follow(block);
}

bool isProtected(const void* block) {
  for (size_t i = 0; i < counter.protectedCount; ++i)
    if (counter.protectedBlocks[i] == block) return true;
  return false;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  note(block);
  return block;
}

void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  note(block);
  return block;
}

void* realloc(void* block, size_t size) {
  const bool wasFollowed = block != nullptr && counter.tracking && forget(block);
  void* moved = __libc_realloc(block, size);
  if (counter.windowDepth > 0)
    note(moved);
  else if (wasFollowed && moved != nullptr)
    follow(moved);
  return moved;
}

void free(void* block) {
  if (block == nullptr) return;
  if (counter.windowDepth > 0 && isProtected(block)) {
    ++counter.hostBlocksFreed;  // left to the host, which frees it at its end
    return;
  }
  if (counter.tracking) forget(block);
  __libc_free(block);
}

}  // extern "C"

namespace plenvask::validate::alloc {

bool counting() {
  return true;
}

BlockWindow::BlockWindow() {
  ++counter.windowDepth;
  allocations_ = counter.allocations;
}

BlockWindow::~BlockWindow() {
  close();
}

void BlockWindow::close() {
  if (!open_) return;
  open_ = false;
  --counter.windowDepth;
  allocations_ = counter.allocations - allocations_;
}

void startTracking() {
  for (void*& slot : counter.followed) slot = nullptr;
  counter.used = 0;
  counter.overflowed = false;
  counter.hostBlocksFreed = 0;
  counter.tracking = true;
}

void protectHostBlock(const void* block) {
  if (counter.protectedCount < PROTECTED_LIMIT)
    counter.protectedBlocks[counter.protectedCount++] = block;
  else
    counter.overflowed = true;
}

void unprotectHostBlock(const void* block) {
  for (size_t i = 0; i < counter.protectedCount; ++i) {
    if (counter.protectedBlocks[i] != block) continue;
    counter.protectedBlocks[i] = counter.protectedBlocks[--counter.protectedCount];
    return;
  }
}

TrackingReport stopTracking() {
  TrackingReport report;
  for (void* slot : counter.followed)
    if (slot != nullptr && slot != tombstone()) ++report.stillAllocated;
  report.hostBlocksFreed = counter.hostBlocksFreed;
  report.overflowed = counter.overflowed;
  counter.tracking = false;
  return report;
}

}  // namespace plenvask::validate::alloc

#else  // a sanitizer build: nothing is counted

namespace plenvask::validate::alloc {

bool counting() {
  return false;
}
BlockWindow::BlockWindow() = default;
BlockWindow::~BlockWindow() = default;
void BlockWindow::close() {
  open_ = false;
}
void startTracking() {}
void protectHostBlock(const void*) {}
void unprotectHostBlock(const void*) {}
TrackingReport stopTracking() {
  return {};
}

}  // namespace plenvask::validate::alloc

#endif
