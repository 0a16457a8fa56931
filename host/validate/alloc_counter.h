// Counting the process's allocations while the block runs. The program
// defines malloc, calloc, realloc and free itself, so a plug-in it loads
// allocates through them; they count only inside a block window, the span of
// one call of the block's entry. In a sanitizer build the sanitizer owns the
// allocator and nothing is counted.
#ifndef PLENVASK_VALIDATE_ALLOC_COUNTER_H
#define PLENVASK_VALIDATE_ALLOC_COUNTER_H

#include <cstddef>

namespace plenvask::validate::alloc {

// Whether this build counts allocations.
bool counting();

// Opens a block window for the lifetime of the object; allocations() is the
// number made inside it (malloc, calloc, realloc) once it is closed.
class BlockWindow {
 public:
  BlockWindow();
  ~BlockWindow();
  BlockWindow(const BlockWindow&) = delete;
  BlockWindow& operator=(const BlockWindow&) = delete;
  void close();
  long allocations() const { return allocations_; }

 private:
  bool open_ = true;
  long allocations_ = 0;
};

// What tracking found: blocks allocated inside block windows and never freed
// since, and frees inside block windows of the host's own blocks (which are
// then left to the host, which frees them itself).
struct TrackingReport {
  size_t stillAllocated = 0;
  size_t hostBlocksFreed = 0;
  bool overflowed = false;  // too many blocks to follow: the figures are incomplete
};

// Marks a host block that the block must never free: a free of it inside a
// block window is counted and left undone, so that the host's own free of
// it is not a second one.
void protectHostBlock(const void* block);
void unprotectHostBlock(const void* block);

// Starts following every block allocated inside a block window.
void startTracking();
// Stops following and reports.
TrackingReport stopTracking();

}  // namespace plenvask::validate::alloc

#endif  // PLENVASK_VALIDATE_ALLOC_COUNTER_H
