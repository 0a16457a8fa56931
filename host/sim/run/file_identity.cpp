// File identities: a regular file, a pipe or a FIFO by device and inode, a
// file not yet created by its resolved path; devices and terminals are never
// compared (a terminal may well be both standard input and output).
#include "sim/run/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "sim/base/errors.h"

namespace plenvask::sim {

namespace {

struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string resolved;  // a file still to be created: its resolved path
  bool pipe = false;     // a pipe or a FIFO, which writers share in turn

  bool operator==(const Identity& other) const {
    if (exists != other.exists) return false;
    if (exists) return device == other.device && inode == other.inode;
    return resolved == other.resolved;
  }
};

// A pipe read and written by one run would feed the run its own output.
std::optional<Identity> identityOfStat(const struct stat& status) {
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) return std::nullopt;
  return Identity{true, status.st_dev, status.st_ino, {}, S_ISFIFO(status.st_mode)};
}

// Symbolic links are followed by stat, so /dev/stdin and /proc/self/fd/N
// give the descriptor's own file; a path that names nothing yet is resolved
// as far as it exists.
std::optional<Identity> identityOf(const FileUse& use) {
  struct stat status {};
  if (use.path == "-") {
    const int fd = use.writes ? STDOUT_FILENO : STDIN_FILENO;
    if (fstat(fd, &status) != 0) return std::nullopt;
    return identityOfStat(status);
  }
  if (stat(use.path.c_str(), &status) == 0) return identityOfStat(status);
  std::error_code error;
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(std::filesystem::absolute(use.path, error), error);
  if (error) return std::nullopt;
  return Identity{false, 0, 0, resolved.string(), false};
}

std::string conflictText(const FileUse& first, const FileUse& second) {
  const std::string pair = std::string(first.option) + " and " + second.option;
  if (first.writes && second.writes) return pair + " cannot write the same file";
  if (!first.writes && !second.writes) return pair + " cannot read the same file";
  const FileUse& writer = first.writes ? first : second;
  const FileUse& reader = first.writes ? second : first;
  return std::string(writer.option) + " cannot write the file that " + reader.option + " reads";
}

}  // namespace

void checkDistinctFiles(const std::vector<FileUse>& uses) {
  std::vector<std::optional<Identity>> identities;
  for (const FileUse& use : uses) identities.push_back(identityOf(use));
  for (size_t i = 0; i < uses.size(); ++i)
    for (size_t j = i + 1; j < uses.size(); ++j) {
      // Two writers to standard output, or to one pipe, share it in turn.
      const bool writers = uses[i].writes && uses[j].writes;
      if (writers && uses[i].path == "-" && uses[j].path == "-") continue;
      if (writers && identities[i] && identities[i]->pipe) continue;
      if (identities[i] && identities[j] && *identities[i] == *identities[j])
        throw UsageError(conflictText(uses[i], uses[j]));
    }
}

}  // namespace plenvask::sim
