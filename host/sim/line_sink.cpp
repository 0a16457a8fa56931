// Whole lines to a descriptor: short writes and interrupted writes are
// resumed, so a line once started is always finished.
#include "sim/line_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/sim_errors.h"
#include "sim/standard_streams.h"

namespace plenvask::sim {

namespace {

// Gathers lines in a fixed buffer and passes them to a descriptor when the buffer would overflow
// or on a flush. The destructor writes nothing out, so a flush has to come before it. The first
// failed write throws and marks the sink failed, after which write and flush return without doing
// anything. The atomic fill count is shared with the signal path, which empties the same buffer.
[[noreturn]] void throwWriteError(const std::string& name, int error) {
  throw InputError("cannot write '" + name + "': " + std::strerror(error));
}

}  // namespace

LineSink::LineSink(int fd, std::string name, bool owned)
    : fd_(fd), name_(std::move(name)), owned_(owned), buffer_(std::make_unique<char[]>(CAPACITY)) {}

std::unique_ptr<LineSink> LineSink::create(const std::string& path) {
  const int fd =
      aboveStandardStreams(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd < 0) throwWriteError(path, errno);
  return std::make_unique<LineSink>(fd, path, true);
}

LineSink::~LineSink() {
  if (owned_) close(fd_);
}

void LineSink::writeAll(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t count = ::write(fd_, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      failed_ = true;
      // Dropping the count leaves flushFromSignal nothing to write, as it does not look at
      // failed_.
      used_.store(0);
      throwWriteError(name_, errno);
    }
    data += count;
    size -= static_cast<size_t>(count);
  }
}

void LineSink::write(std::string_view lines) {
  if (failed_) return;
  if (used_.load() + lines.size() > CAPACITY) flush();
  // The flush above has already emptied the buffer for such a block, so writing it directly keeps
  // the order of the lines.
  if (lines.size() > CAPACITY) return writeAll(lines.data(), lines.size());
  const size_t used = used_.load();
  std::memcpy(buffer_.get() + used, lines.data(), lines.size());
  // A signal handler sees the new size only once the bytes are in place.
  std::atomic_signal_fence(std::memory_order_release);
  used_.store(used + lines.size());
}

void LineSink::flush() {
  if (failed_) return;
  const size_t used = used_.load();
  writeAll(buffer_.get(), used);
  used_.store(0);
}

void LineSink::flushFromSignal() noexcept {
  // Taking the count and zeroing it in one step means that a second call finds nothing left to
  // write.
  const size_t used = used_.exchange(0);
  const char* data = buffer_.get();
  size_t left = used;
  while (left > 0) {
    const ssize_t count = ::write(fd_, data, left);
    if (count < 0 && errno == EINTR) continue;
    // Nothing may be thrown from here, so an error ends the attempt silently.
    if (count <= 0) return;
    data += count;
    left -= static_cast<size_t>(count);
  }
}

}  // namespace plenvask::sim
