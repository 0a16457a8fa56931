// Opening a signal file.
#include "sim/input/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/base/errors.h"
#include "sim/base/interrupt.h"
#include "sim/base/standard_streams.h"

namespace plenvask::sim {

namespace {

// Turns a path or "-" into a stream by opening a descriptor, wrapping it in an FdReadBuffer and
// setting an istream on top.
constexpr const char* STANDARD_INPUT_NAME = "<stdin>";

int openForReading(const std::string& path) {
  const int fd = aboveStandardStreams(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd < 0) throw InputError("cannot read '" + path + "': " + std::strerror(errno));
  struct stat status {};
  // Opening a directory read-only succeeds, so it is refused here; nothing owns fd yet, hence the
  // close before the throw.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    throw InputError("cannot read '" + path + "': Is a directory");
  }
  return fd;
}

}  // namespace

InputFile::InputFile(const std::string& path) {
  const bool standard = path == "-";
  name_ = standard ? STANDARD_INPUT_NAME : path;
  const int fd = standard ? STDIN_FILENO : openForReading(path);
  // Standard input is not owned and stays open when this object goes.
  buffer_ = std::make_unique<FdReadBuffer>(fd, name_, !standard, interruptFlag());
  stream_ = std::make_unique<std::istream>(buffer_.get());
}

}  // namespace plenvask::sim
