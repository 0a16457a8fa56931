// Reads straight from the descriptor, 64 KiB at a time; positions are the
// descriptor's, less what the buffer holds unread.
#include "sim/input/fd_read_buffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/base/errors.h"

namespace plenvask::sim {

// Serves a descriptor's bytes through the streambuf get area, which is refilled one block at a
// time. Reads take what is buffered before they go back to the descriptor, and the descriptor's
// offset therefore runs ahead of the stream's position by the unread bytes. Telling and seeking
// correct for that difference. A failed read throws, while an interrupted one is tried again
// unless the stop flag is set, which ends the input.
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

std::streamsize FdReadBuffer::showmanyc() {
  struct stat status {};
  if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  // A position at or past the end gives 0 rather than a negative count. in_avail asks only when
  // the get area is empty, so no unread bytes have to be added.
  return at >= 0 && status.st_size > at ? static_cast<std::streamsize>(status.st_size - at) : 0;
}

std::streamsize FdReadBuffer::xsgetn(char* into, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    const std::streamsize buffered = std::min<std::streamsize>(count - done, egptr() - gptr());
    if (buffered > 0) {
      std::memcpy(into + done, gptr(), static_cast<size_t>(buffered));
      // The cast cannot overflow: the get area never holds more than CAPACITY, 65536 bytes.
      gbump(static_cast<int>(buffered));
      done += buffered;
      continue;
    }
    if (count - done < static_cast<std::streamsize>(CAPACITY)) {
      if (traits_type::eq_int_type(underflow(), traits_type::eof())) break;
      continue;
    }
    const ssize_t read = ::read(fd_, into + done, static_cast<size_t>(count - done));
    if (read > 0) return done + read;
    if (read == 0) break;
    if (errno != EINTR) throw InputError("cannot read '" + name_ + "': " + std::strerror(errno));
    if (stop_ != nullptr && *stop_ != 0) break;
  }
  return done;
}

FdReadBuffer::pos_type FdReadBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                             std::ios_base::openmode which) {
  const pos_type failed(off_type(-1));
  struct stat status {};
  if ((which & std::ios_base::in) == 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))
    return failed;
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return failed;
  const off_t unread = egptr() - gptr();
  // Telling the position must not disturb the buffer: with the descriptor at 65536 and 65000 bytes
  // unread it is 536.
  if (direction == std::ios_base::cur && offset == 0) return pos_type(off_type(at - unread));
  off_t target = offset;
  if (direction == std::ios_base::cur) target += at - unread;
  if (direction == std::ios_base::end) target += status.st_size;
  if (target < 0 || lseek(fd_, target, SEEK_SET) < 0) return failed;
  // The buffered bytes belong to the old position; emptying the get area makes the next read start
  // at target.
  setg(buffer_.get(), buffer_.get(), buffer_.get());
  return pos_type(off_type(target));
}

FdReadBuffer::pos_type FdReadBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

}  // namespace plenvask::sim
