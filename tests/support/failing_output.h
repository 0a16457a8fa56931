// An output file in memory that fills up as a full disk does: the write that
// reaches its limit is short, every later one fails with ENOSPC. It is a
// regular file, so it can seek and be cut like a file on a disk.
#ifndef MELQUARVENT_TESTS_SUPPORT_FAILING_OUTPUT_H
#define MELQUARVENT_TESTS_SUPPORT_FAILING_OUTPUT_H

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>

#include "sim/output_file.h"

namespace fuzzsupport {

class FailingOutputFile : public plenvask::sim::OutputFile {
 public:
  // Takes limit bytes at most; named name in messages.
  explicit FailingOutputFile(size_t limit = std::numeric_limits<size_t>::max(),
                             const char* name = "out")
      : OutputFile(memfd_create(name, MFD_CLOEXEC), name, true), limit_(limit) {}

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
  size_t limit_;
  size_t taken_ = 0;
};

}  // namespace fuzzsupport

#endif  // MELQUARVENT_TESTS_SUPPORT_FAILING_OUTPUT_H
