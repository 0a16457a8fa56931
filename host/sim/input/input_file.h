// A signal file as a run opens it: read through a buffer that reports read
// errors with their reason and that an interrupt ends.
#ifndef PLENVASK_SIM_INPUT_INPUT_FILE_H
#define PLENVASK_SIM_INPUT_INPUT_FILE_H

#include <istream>
#include <memory>
#include <string>

#include "sim/input/fd_read_buffer.h"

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

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_INPUT_FILE_H
