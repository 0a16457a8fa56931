// Whole lines to a descriptor: short writes and interrupted writes are
// resumed, so a line once started is always finished; a write that fails
// takes the cut line off again.
#include "sim/output/line_sink.h"

#include <unistd.h>

#include <cstring>

namespace plenvask::sim {

namespace {

// The bytes of data[0, done) after its last line end. What a sink writes
// starts at a line end, so these are the part of a line that a failed write
// left.
size_t cutLineBytes(const char* data, size_t done) {
  size_t whole = done;
  while (whole > 0 && data[whole - 1] != '\n') --whole;
  return done - whole;
}

}  // namespace

LineSink::LineSink(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)), buffer_(std::make_unique<char[]>(CAPACITY)) {}

LineSink::LineSink(int fd, std::string name, bool owned)
    : LineSink(std::make_unique<OutputFile>(fd, std::move(name), owned)) {}

std::unique_ptr<LineSink> LineSink::create(const std::string& path) {
  return std::make_unique<LineSink>(OutputFile::create(path));
}

LineSink::~LineSink() = default;

void LineSink::writeAll(const char* data, size_t size) {
  const OutputFile::Written written = file_->writeAll(data, size);
  if (written.error == 0) return;
  failed_ = true;
  used_.store(0);
  file_->cutBack(cutLineBytes(data, written.bytes));
  file_->throwWriteError(written.error);
}

void LineSink::write(std::string_view lines) {
  if (failed_) return;
  if (used_.load() + lines.size() > CAPACITY) flush();
  if (lines.size() > CAPACITY) return writeAll(lines.data(), lines.size());
  const size_t used = used_.load();
  std::memcpy(buffer_.get() + used, lines.data(), lines.size());
  // A signal handler sees the new size only once the bytes are in place.
  std::atomic_signal_fence(std::memory_order_release);
  used_.store(used + lines.size());
}

void LineSink::flush() {
  if (failed_) return;
  const size_t used = used_.load();
  writeAll(buffer_.get(), used);
  used_.store(0);
}

void LineSink::flushFromSignal() noexcept {
  const size_t used = used_.exchange(0);
  const OutputFile::Written written = file_->writeAll(buffer_.get(), used);
  if (written.error != 0) file_->cutBack(cutLineBytes(buffer_.get(), written.bytes));
}

std::unique_ptr<LineSink> openOutput(const std::optional<std::string>& path, std::ostream& out) {
  if (path && *path != "-") return LineSink::create(*path);
  out.flush();
  return std::make_unique<LineSink>(STDOUT_FILENO, "standard output", false);
}

}  // namespace plenvask::sim
