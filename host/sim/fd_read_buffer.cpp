// Reads straight from the descriptor, 64 KiB at a time.
#include "sim/fd_read_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/sim_errors.h"

namespace plenvask::sim {

FdReadBuffer::FdReadBuffer(int fd, std::string name, bool owned,
                           const volatile std::sig_atomic_t* stop)
    : fd_(fd),
      name_(std::move(name)),
      owned_(owned),
      stop_(stop),
      buffer_(std::make_unique<char[]>(CAPACITY)) {
  setg(buffer_.get(), buffer_.get(), buffer_.get());
}

FdReadBuffer::~FdReadBuffer() {
  if (owned_) close(fd_);
}

FdReadBuffer::int_type FdReadBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t count = read(fd_, buffer_.get(), CAPACITY);
    if (count > 0) {
      setg(buffer_.get(), buffer_.get(), buffer_.get() + count);
      return traits_type::to_int_type(*gptr());
    }
    if (count == 0) return traits_type::eof();
    if (errno != EINTR) throw InputError("cannot read '" + name_ + "': " + std::strerror(errno));
    if (stop_ != nullptr && *stop_ != 0) return traits_type::eof();
  }
}

}  // namespace plenvask::sim
