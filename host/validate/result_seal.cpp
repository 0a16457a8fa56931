// The seal: a request byte, a random value, and the parent's check of both.
#include "validate/result_seal.h"

#include <fcntl.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace plenvask::validate {

namespace {

// The byte the child sends to ask for the value.
constexpr char REQUEST = '?';
constexpr size_t VALUE_BYTES = 16;

// Random bytes from the kernel; where it has none to give, the clock's
// nanoseconds and the process, which a block writing blindly cannot know
// either.
std::string freshValue() {
  std::string value(VALUE_BYTES, '\0');
  size_t got = 0;
  while (got < value.size()) {
    const ssize_t count = getrandom(value.data() + got, value.size() - got, 0);
    if (count > 0) {
      got += static_cast<size_t>(count);
    } else if (errno != EINTR) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ULL ^
                             static_cast<uint64_t>(now.tv_sec) ^
                             (static_cast<uint64_t>(getpid()) << 40);
      std::memcpy(value.data(), &mixed, sizeof mixed);
      break;
    }
  }
  return value;
}

bool writeAll(int fd, const char* data, size_t size) {
  size_t written = 0;
  while (written < size) {
    const ssize_t count = write(fd, data + written, size - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    written += static_cast<size_t>(count);
  }
  return true;
}

}  // namespace

ResultSeal::ResultSeal() : pipe_(makePipe()) {}

void ResultSeal::enterChild() {
  pipe_.write.reset();
  const int fd = pipe_.read.get();
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

void ResultSeal::sendSealed(int resultFd, const std::string& text) {
  if (!writeAll(resultFd, &REQUEST, 1)) return;
  std::string value(VALUE_BYTES, '\0');
  size_t got = 0;
  while (got < value.size()) {
    const ssize_t count = read(pipe_.read.get(), value.data() + got, value.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;  // the parent's value never came: no sealed result
    got += static_cast<size_t>(count);
  }
  writeAll(resultFd, (value + text).data(), value.size() + text.size());
}

void ResultSeal::answer(size_t resultBytes) {
  if (resultBytes == 0 || !value_.empty() || !pipe_.write) return;
  value_ = freshValue();
  writeAll(pipe_.write.get(), value_.data(), value_.size());
}

std::optional<std::string> ResultSeal::opened(const std::string& result) const {
  const size_t sealBytes = 1 + VALUE_BYTES;
  if (value_.empty() || result.size() < sealBytes || result[0] != REQUEST ||
      result.compare(1, VALUE_BYTES, value_) != 0)
    return std::nullopt;
  return result.substr(sealBytes);
}

}  // namespace plenvask::validate
