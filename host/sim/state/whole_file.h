// A file replaced whole or not at all: its new bytes go to a temporary file
// of a unique name beside it, made to disk, then renamed over it, so that a
// reader finds the old file or the new one, never a part. A symlink is
// followed to the file it names; anything else but a regular file is left
// as it is.
#ifndef PLENVASK_SIM_STATE_WHOLE_FILE_H
#define PLENVASK_SIM_STATE_WHOLE_FILE_H

#include <string>
#include <string_view>

#include "sim/base/errors.h"

namespace plenvask::sim {

// "cannot write 'PATH': REASON". code is the system's error number, or 0
// where the path names no regular file (a FIFO, a device, a socket).
class FileWriteError : public InputError {
 public:
  FileWriteError(std::string path, int code, std::string reason);
  const std::string& path() const { return path_; }
  int code() const { return code_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  int code_;
  std::string reason_;
};

// Replaces the file at path (or the one its symlinks lead to) with bytes,
// or creates it; a file replaced keeps its permission bits. Refuses,
// touching nothing, a path that names a directory, a FIFO, a device or a
// socket. Throws FileWriteError naming path; the temporary file is then gone.
void replaceFileWhole(const std::string& path, std::string_view bytes);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_STATE_WHOLE_FILE_H
