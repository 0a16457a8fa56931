// Replacing a file whole: the target found through its symlinks and checked
// to be a regular file (or none), a temporary file created beside it that
// no one else can have made or redirected (a new name, O_EXCL, O_NOFOLLOW),
// written and synced, renamed over the target, and the folder synced.
#include "sim/state/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "sim/base/standard_streams.h"

namespace plenvask::sim {

FileWriteError::FileWriteError(std::string path, int code, std::string reason)
    : InputError("cannot write '" + path + "': " + reason),
      path_(std::move(path)),
      code_(code),
      reason_(std::move(reason)) {}

namespace {

// As the system follows a path's symlinks.
constexpr int MOST_SYMLINKS = 40;
// The target's name in the temporary one, in bytes: the rest stays within a
// name's 255.
constexpr size_t KEPT_NAME_BYTES = 200;
constexpr int MOST_TRIES = 16;

// "DIR/" of "DIR/NAME"; empty for a name alone.
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

class Replacing {
 public:
  explicit Replacing(const std::string& path) : path_(path) {}

  [[noreturn]] void fail(int code) const { throw FileWriteError(path_, code, std::strerror(code)); }

  // The file that path leads to through its symlinks; refuses one that is
  // not a regular file. A name that does not exist yet is the target.
  std::string target() const {
    std::string target = path_;
    for (int followed = 0;; ++followed) {
      struct stat status {};
      if (lstat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return target;
        fail(errno);
      }
      if (!S_ISLNK(status.st_mode)) {
        refuseUnlessRegular(status.st_mode);
        return target;
      }
      if (followed == MOST_SYMLINKS) fail(ELOOP);
      const std::string link = linkText(target, static_cast<size_t>(status.st_size));
      target = link.front() == '/' ? link : folderOf(target) + link;
    }
  }

  // Creates a new file of a name no other has, beside target; its path.
  std::pair<int, std::string> createBeside(const std::string& target) const {
    const std::string folder = folderOf(target);
    const std::string name = target.substr(folder.size()).substr(0, KEPT_NAME_BYTES);
    std::random_device source;
    for (int tries = 0;; ++tries) {
      const uint64_t unique = (uint64_t{source()} << 32) ^ source();
      char suffix[32];
      std::snprintf(suffix, sizeof suffix, ".partial-%016llx",
                    static_cast<unsigned long long>(unique));
      const std::string temporary = folder + name + suffix;
      const int fd = aboveStandardStreams(
          open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (fd >= 0) return {fd, temporary};
      if (errno != EEXIST || tries + 1 == MOST_TRIES) fail(errno);
    }
  }

 private:
  void refuseUnlessRegular(mode_t mode) const {
    if (S_ISREG(mode)) return;
    if (S_ISDIR(mode)) fail(EISDIR);
    const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    throw FileWriteError(path_, 0, std::string("it is ") + kind + ", not a regular file");
  }

  std::string linkText(const std::string& link, size_t size) const {
    std::vector<char> text(size + 1 > 256 ? size + 1 : 256);
    for (;;) {
      const ssize_t length = readlink(link.c_str(), text.data(), text.size());
      if (length < 0) fail(errno);
      if (static_cast<size_t>(length) < text.size()) {
        if (length == 0) fail(ENOENT);
        return std::string(text.data(), static_cast<size_t>(length));
      }
      text.resize(text.size() * 2);
    }
  }

  const std::string& path_;
};

// Writes all of bytes and makes them durable; an error number, or 0.
int writeAndSync(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return fsync(fd) == 0 ? 0 : errno;
}

// A rename is on disk once its folder is; a file system that cannot sync a
// folder (EINVAL) keeps its own order.
int syncFolder(const std::string& target) {
  const std::string folder = folderOf(target);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  close(fd);
  return error;
}

}  // namespace

void replaceFileWhole(const std::string& path, std::string_view bytes) {
  const Replacing replacing(path);
  const std::string target = replacing.target();
  // A file replaced keeps its permissions: a state made private stays so.
  struct stat existing {};
  const bool replaces = stat(target.c_str(), &existing) == 0;
  const auto [fd, temporary] = replacing.createBeside(target);
  int error = replaces && fchmod(fd, existing.st_mode & 0777) != 0 ? errno : 0;
  if (error == 0) error = writeAndSync(fd, bytes);
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    replacing.fail(error);
  }
  if (const int synced = syncFolder(target); synced != 0) replacing.fail(synced);
}

}  // namespace plenvask::sim
