// Opening the files of a run.
#include "sim/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/crash_watch.h"
#include "sim/interrupt.h"
#include "sim/sim_errors.h"
#include "sim/standard_streams.h"

namespace plenvask::sim {

namespace {

// Opens what a run reads and writes, with "-" standing for the standard stream on either side, and
// registers the output that is to be reported while a ReportedOutput lives.
constexpr const char* STANDARD_INPUT_NAME = "<stdin>";

int openForReading(const std::string& path) {
  const int fd = aboveStandardStreams(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd < 0) throw InputError("cannot read '" + path + "': " + std::strerror(errno));
  // Opening a directory read-only succeeds, so it has to be found here rather than at the first
  // read.
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    // Nothing owns the descriptor yet, so it is closed before the throw.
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
  buffer_ = std::make_unique<FdReadBuffer>(fd, name_, !standard, interruptFlag());
  // The stream only borrows the buffer, which is declared before it and so is destroyed after it.
  stream_ = std::make_unique<std::istream>(buffer_.get());
}

std::unique_ptr<LineSink> openOutput(const std::optional<std::string>& path, std::ostream& out) {
  if (path && *path != "-") return LineSink::create(*path);
  out.flush();
  return std::make_unique<LineSink>(STDOUT_FILENO, "standard output", false);
}

ReportedOutput::ReportedOutput(LineSink* output) {
  setReportedOutput(output);
}

ReportedOutput::~ReportedOutput() {
  setReportedOutput(nullptr);
}

}  // namespace plenvask::sim
