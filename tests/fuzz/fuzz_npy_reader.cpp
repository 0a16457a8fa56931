// Fuzz target: the .npy readers of plenvask-sim. Any bytes, read as a data
// array (either precision) or as a reset array, must give exactly the steps
// its shape says, each part what the bytes hold, or be refused with an
// InputError; nothing else may happen, and a header may not make the reader
// take more memory than the bytes it is given, whether the stream can tell
// its size or not. A real array read as a complex input gives x + 0i.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/npy_format.h"
#include "sim/input/npy_source.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator calls these on every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*,
                                                                              size_t),
                                                         void (*onRelease)(const volatile void*));
#endif

namespace {

using fuzzsupport::require;

// The largest single allocation since the last reset, where the sanitizer
// tells them (0 elsewhere).
std::atomic<size_t> largestAllocation{0};

#if defined(__SANITIZE_ADDRESS__)
void noteAllocation(const volatile void*, size_t size) {
  size_t seen = largestAllocation.load(std::memory_order_relaxed);
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
}

void noteRelease(const volatile void*) {}

void watchAllocations() {
  static const bool installed =
      __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteRelease) != 0;
  (void)installed;
}
#else
void watchAllocations() {}
#endif

// What a reader may take for bytes it is given: a step's parts of x + 0i
// from float32 values are 16 bytes an element, a reset array's doubles from
// single bytes 8; beside that, a read piece of 1 MiB grown in place.
size_t allowedAllocation(size_t bytes) {
  return 16 * bytes + (size_t{4} << 20);
}

// The bytes as a stream that cannot tell its size, as a pipe.
class UnseekableBuffer : public std::streambuf {
 public:
  explicit UnseekableBuffer(const std::string& bytes) : bytes_(bytes) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 private:
  std::string bytes_;
};

// How a data array is read: the input's precision and complexity, and
// whether the stream can tell its size.
struct DataReading {
  bool single = false;
  bool complex = false;
  bool seekable = true;
};

void readData(const std::string& bytes, const DataReading& reading) {
  std::istringstream seekable(bytes);
  UnseekableBuffer buffer(bytes);
  std::istream unseekable(&buffer);
  std::istream& in = reading.seekable ? static_cast<std::istream&>(seekable) : unseekable;
  try {
    plenvask::sim::NpyDataSource source(
        in, "a.npy", {reading.complex, reading.single ? DTYPE_SINGLE : DTYPE_DOUBLE});
    require(source.complex() || !reading.complex, "a complex input gives complex steps");
    std::istringstream headerBytes(bytes);
    const bool realArray = plenvask::sim::readNpyHeader(headerBytes, "a.npy").kind != 'c';
    const size_t parts = static_cast<size_t>(source.dims().width) * (source.complex() ? 2 : 1);
    std::vector<double> step;
    uint64_t steps = 0;
    while (source.next(step)) {
      require(step.size() == parts, "a step holds the parts of its elements");
      if (reading.single)
        for (double part : step)
          require(std::isnan(part) || static_cast<double>(static_cast<float>(part)) == part,
                  "single parts are rounded to single");
      if (realArray && reading.complex)
        for (size_t i = 1; i < step.size(); i += 2)
          require(fuzzsupport::bitsOf(step[i]) == 0, "a real value is x + 0i");
      ++steps;
    }
    require(steps == source.totalSteps(), "the steps are the shape's first size");
  } catch (const plenvask::sim::InputError&) {
  } catch (const std::exception& error) {
    fuzzsupport::fail("the data reader throws only InputError", error.what());
  }
}

void readReset(const std::string& bytes) {
  std::istringstream in(bytes);
  try {
    plenvask::sim::NpyResetSource reset(in, "r.npy");
    for (long step = 1; step <= 4; ++step) reset.next(step);
  } catch (const plenvask::sim::InputError&) {
  } catch (const std::exception& error) {
    fuzzsupport::fail("the reset reader throws only InputError", error.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  watchAllocations();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  largestAllocation = 0;
  for (const DataReading& reading :
       {DataReading{}, DataReading{.single = true}, DataReading{.complex = true},
        DataReading{.single = true, .complex = true, .seekable = false}})
    readData(bytes, reading);
  readReset(bytes);
  require(largestAllocation <= allowedAllocation(size),
          "a header makes no reader take more memory than the bytes given",
          std::to_string(largestAllocation) + " bytes for " + std::to_string(size));
  return 0;
}
