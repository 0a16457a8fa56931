// Output written in whole lines: buffered, and flushed only at line ends, so
// that whatever stops the program, what it wrote ends with a complete line.
// A write that fails part of the way (a full disk, a file size limit) is
// cut back to its last whole line where the output is a regular file.
#ifndef PLENVASK_SIM_OUTPUT_LINE_SINK_H
#define PLENVASK_SIM_OUTPUT_LINE_SINK_H

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "sim/output/output_file.h"

namespace plenvask::sim {

class LineSink {
 public:
  explicit LineSink(std::unique_ptr<OutputFile> file);
  // Writes to fd, named name in messages; closes it at the end when owned.
  LineSink(int fd, std::string name, bool owned);
  // Creates or truncates path; throws InputError "cannot write 'PATH': REASON".
  static std::unique_ptr<LineSink> create(const std::string& path);
  LineSink(const LineSink&) = delete;
  LineSink& operator=(const LineSink&) = delete;
  ~LineSink();

  // Takes text that ends at a line end ('\n'), or is empty. Throws
  // InputError "cannot write 'NAME': REASON" as soon as a write fails; the
  // sink then takes nothing more.
  void write(std::string_view lines);
  // Writes everything taken so far; throws as write does.
  void flush();
  // Writes what is buffered with nothing but write(2), ftruncate(2) and
  // lseek(2), a failure cutting the line it left and otherwise ignored: for
  // a signal handler or an exit handler, while the program is not in write
  // or flush.
  void flushFromSignal() noexcept;
  const std::string& name() const { return file_->name(); }

 private:
  void writeAll(const char* data, size_t size);

  static constexpr size_t CAPACITY = size_t{1} << 16;
  std::unique_ptr<OutputFile> file_;
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;
  std::atomic<size_t> used_{0};
};

// Whole lines to a file, or to standard output for "-" or none; out is
// flushed first, so that what it holds comes before.
std::unique_ptr<LineSink> openOutput(const std::optional<std::string>& path, std::ostream& out);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OUTPUT_LINE_SINK_H
