// Opening the files of a run.
#include "cli/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/crash_report.h"
#include "cli/interrupt.h"
#include "sim/sim_errors.h"
#include "sim/standard_streams.h"

namespace plenvask::cli {

namespace {

// Opens a run's input and output by name, with - standing for the standard streams, and registers
// one output through setReportedOutput for the lifetime of a ReportedOutput.
constexpr const char* STANDARD_INPUT_NAME = "<stdin>";

int openForReading(const std::string& path) {
  const int fd = sim::aboveStandardStreams(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd < 0) throw sim::InputError("cannot read '" + path + "': " + std::strerror(errno));
  struct stat status {};
  // open succeeds on a directory and only a later read would fail, so the error is raised here,
  // after closing the descriptor that nothing owns yet.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    throw sim::InputError("cannot read '" + path + "': Is a directory");
  }
  return fd;
}

}  // namespace

InputFile::InputFile(const std::string& path) {
  const bool standard = path == "-";
  name_ = standard ? STANDARD_INPUT_NAME : path;
  const int fd = standard ? STDIN_FILENO : openForReading(path);
  buffer_ = std::make_unique<sim::FdReadBuffer>(fd, name_, !standard, interruptFlag());
  stream_ = std::make_unique<std::istream>(buffer_.get());
}

std::unique_ptr<sim::LineSink> openOutput(const std::optional<std::string>& path,
                                          std::ostream& out) {
  if (path && *path != "-") return sim::LineSink::create(*path);
  // Text already buffered in out must reach the descriptor before the sink writes to it directly.
  out.flush();
  return std::make_unique<sim::LineSink>(STDOUT_FILENO, "standard output", false);
}

ReportedOutput::ReportedOutput(sim::LineSink* output) {
  setReportedOutput(output);
}

ReportedOutput::~ReportedOutput() {
  // Sets null, not an earlier sink, so the lifetimes of two such objects must not overlap.
  setReportedOutput(nullptr);
}

}  // namespace plenvask::cli
