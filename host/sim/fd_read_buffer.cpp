// Reads straight from the descriptor, 64 KiB at a time; positions are the
// descriptor's, less what the buffer holds unread.
#include "sim/fd_read_buffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/sim_errors.h"

namespace plenvask::sim {

// Feeds an input stream from a file descriptor through one buffer. underflow() refills it when the
// get area is used up, and seekoff() reckons stream positions from the descriptor's offset and the
// unread bytes. Both rely on the descriptor standing just after the buffered data, so nothing else
// may move it meanwhile. The descriptor is closed at the end only when owned.
FdReadBuffer::FdReadBuffer(int fd, std::string name, bool owned,
                           const volatile std::sig_atomic_t* stop)
    : fd_(fd),
      name_(std::move(name)),
      owned_(owned),
      stop_(stop),
      buffer_(std::make_unique<char[]>(CAPACITY)) {
  // An empty get area makes the first read go to underflow().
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
    // A signal that interrupts read() is no error: the read is tried again, unless the stop flag
    // is set, when the stream simply ends.
    if (errno != EINTR) throw InputError("cannot read '" + name_ + "': " + std::strerror(errno));
    if (stop_ != nullptr && *stop_ != 0) return traits_type::eof();
  }
}

FdReadBuffer::pos_type FdReadBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                             std::ios_base::openmode which) {
  const pos_type failed(off_type(-1));
  struct stat status {};
  // Pipes and terminals fail here, as only regular files have positions to return to.
  if ((which & std::ios_base::in) == 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))
    return failed;
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return failed;
  const off_t unread = egptr() - gptr();
  // A mere position query keeps the buffer: with 1000 bytes read and 100 consumed, 1000 - 900
  // gives 100.
  if (direction == std::ios_base::cur && offset == 0) return pos_type(off_type(at - unread));
  off_t target = offset;
  if (direction == std::ios_base::cur) target += at - unread;
  if (direction == std::ios_base::end) target += status.st_size;
  if (target < 0 || lseek(fd_, target, SEEK_SET) < 0) return failed;
  // The buffered bytes belong to the old position, so they are dropped once lseek() has succeeded;
  // a failed seek leaves them usable.
  setg(buffer_.get(), buffer_.get(), buffer_.get());
  return pos_type(off_type(target));
}

FdReadBuffer::pos_type FdReadBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

}  // namespace plenvask::sim
