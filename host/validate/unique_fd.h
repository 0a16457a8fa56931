// A file descriptor owned by one object and closed with it.
#ifndef PLENVASK_VALIDATE_UNIQUE_FD_H
#define PLENVASK_VALIDATE_UNIQUE_FD_H

#include <unistd.h>

#include <utility>

namespace plenvask::validate {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Both ends of a pipe; ok() is false when the pipe could not be made.
struct Pipe {
  UniqueFd read, write;
  bool ok() const { return read && write; }
};

// A pipe whose ends close on exec, the read end non-blocking.
Pipe makePipe();

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_UNIQUE_FD_H
