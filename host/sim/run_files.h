// The files of a run as plenvask-sim opens them: signal files read through
// a buffer that an interrupt ends, output written in whole lines.
#ifndef PLENVASK_SIM_RUN_FILES_H
#define PLENVASK_SIM_RUN_FILES_H

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "sim/fd_read_buffer.h"
#include "sim/line_sink.h"

namespace plenvask::sim {

// A signal file, or standard input for "-" (named <stdin>), read through a
// buffer that reports read errors with their reason and that an interrupt
// ends. Throws InputError when the file cannot be opened or is a directory.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  std::istream& stream() { return *stream_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<FdReadBuffer> buffer_;
  std::unique_ptr<std::istream> stream_;
};

// Whole lines to a file, or to standard output for "-" or none; out is
// flushed first, so that what it holds comes before.
std::unique_ptr<LineSink> openOutput(const std::optional<std::string>& path, std::ostream& out);

// The output whose complete lines a crash or an exit of the block writes,
// for as long as it lives.
class ReportedOutput {
 public:
  explicit ReportedOutput(LineSink* output);
  ReportedOutput(const ReportedOutput&) = delete;
  ReportedOutput& operator=(const ReportedOutput&) = delete;
  ~ReportedOutput();
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_RUN_FILES_H
