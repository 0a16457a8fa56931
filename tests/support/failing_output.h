// An output file in memory that fills up as a full disk does: the write that
// reaches its limit is short, every later one fails with ENOSPC. It is a
// regular file, so it can be cut like a file on a disk, and seek unless it is
// opened to append.
#ifndef MELQUARVENT_TESTS_SUPPORT_FAILING_OUTPUT_H
#define MELQUARVENT_TESTS_SUPPORT_FAILING_OUTPUT_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>

#include "sim/output/output_file.h"

namespace fuzzsupport {

class FailingOutputFile : public plenvask::sim::OutputFile {
 public:
  // Takes limit bytes at most; named name in messages.
  explicit FailingOutputFile(size_t limit = std::numeric_limits<size_t>::max(), bool append = false,
                             const char* name = "out")
      : OutputFile(memoryFile(name, append), name, true), limit_(limit) {}

  // Everything the file holds now.
  std::string contents() const {
    struct stat status {};
    if (fstat(fd(), &status) != 0) return {};
    std::string bytes(static_cast<size_t>(status.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t count =
          pread(fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (count <= 0) break;
      done += static_cast<size_t>(count);
    }
    return bytes.substr(0, done);
  }

 protected:
  ssize_t writeSome(const char* data, size_t size) noexcept override {
    if (taken_ >= limit_) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t count = OutputFile::writeSome(data, std::min(size, limit_ - taken_));
    if (count > 0) taken_ += static_cast<size_t>(count);
    return count;
  }

 private:
  static int memoryFile(const char* name, bool append) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (append && fd >= 0) fcntl(fd, F_SETFL, O_APPEND);
    return fd;
  }

  size_t limit_;
  size_t taken_ = 0;
};

}  // namespace fuzzsupport

#endif  // MELQUARVENT_TESTS_SUPPORT_FAILING_OUTPUT_H
