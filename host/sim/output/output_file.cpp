// Output descriptors: what they allow is asked of the descriptor itself, so
// that /dev/stdout, a FIFO or a process substitution given as a file name is
// taken for what it is.
#include "sim/output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/base/errors.h"
#include "sim/base/standard_streams.h"

namespace plenvask::sim {

namespace {

[[noreturn]] void throwWriteError(const std::string& name, int error) {
  throw InputError("cannot write '" + name + "': " + std::strerror(error));
}

}  // namespace

OutputFile::OutputFile(int fd, std::string name, bool owned)
    : fd_(fd), name_(std::move(name)), owned_(owned) {
  struct stat status {};
  if (fstat(fd_, &status) != 0) return;
  canCut_ = S_ISREG(status.st_mode);
  const int flags = fcntl(fd_, F_GETFL);
  // A write at an offset of a file opened to append goes to its end instead.
  canSeek_ = (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) && flags >= 0 &&
             (flags & O_APPEND) == 0 && lseek(fd_, 0, SEEK_CUR) >= 0;
}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path) {
  const int fd =
      aboveStandardStreams(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd < 0) sim::throwWriteError(path, errno);
  return std::make_unique<OutputFile>(fd, path, true);
}

std::unique_ptr<OutputFile> OutputFile::standardOutput() {
  return std::make_unique<OutputFile>(STDOUT_FILENO, "standard output", false);
}

OutputFile::~OutputFile() {
  if (owned_) close(fd_);
}

ssize_t OutputFile::writeSome(const char* data, size_t size) noexcept {
  return ::write(fd_, data, size);
}

OutputFile::Written OutputFile::writeAll(const char* data, size_t size) noexcept {
  Written written;
  while (written.bytes < size) {
    const ssize_t count = writeSome(data + written.bytes, size - written.bytes);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      written.error = errno;
      return written;
    }
    // A write that takes nothing of a non-empty buffer would repeat forever.
    if (count == 0) {
      written.error = ENOSPC;
      return written;
    }
    written.bytes += static_cast<size_t>(count);
  }
  return written;
}

void OutputFile::write(std::string_view data) {
  const Written written = writeAll(data.data(), data.size());
  if (written.error != 0) throwWriteError(written.error);
}

void OutputFile::writeAt(uint64_t offset, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t count =
        pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) throwWriteError(count < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(count);
  }
}

void OutputFile::throwWriteError(int error) const {
  sim::throwWriteError(name_, error);
}

uint64_t OutputFile::position() const noexcept {
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  return at < 0 ? 0 : static_cast<uint64_t>(at);
}

void OutputFile::cutBack(size_t bytes) noexcept {
  if (!canCut_ || bytes == 0) return;
  // After a write the position is just past its last byte, also in a file
  // opened to append.
  const off_t end = lseek(fd_, 0, SEEK_CUR);
  if (end < 0 || static_cast<uint64_t>(end) < bytes) return;
  const off_t cut = end - static_cast<off_t>(bytes);
  if (ftruncate(fd_, cut) == 0) lseek(fd_, cut, SEEK_SET);
}

}  // namespace plenvask::sim
