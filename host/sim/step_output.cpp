// Opening and closing the output of a simulation's steps.
#include "sim/step_output.h"

#include <cerrno>
#include <cstring>

#include "sim/run_files.h"
#include "sim/sim_errors.h"

namespace plenvask::sim {

// Tells the stream that all of data was taken, so a write that fails can show only as an exception
// from the sink.
std::streamsize LineSinkBuffer::xsputn(const char* data, std::streamsize count) {
  sink_.write({data, static_cast<size_t>(count)});
  return count;
}

LineSinkBuffer::int_type LineSinkBuffer::overflow(int_type c) {
  // Called with eof there is no character to write; not_eof turns it into a value that does not
  // read as failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  sink_.write({&byte, 1});
  return c;
}

int LineSinkBuffer::sync() {
  sink_.flush();
  return 0;
}

StepOutput StepOutput::open(const OutputRequest& request, std::ostream& out) {
  StepOutput output;
  output.named_ = request.path && *request.path != "-";
  output.name_ = output.named_ ? *request.path : "standard output";
  if (!outputFormatOf(request).lines) {
    if (!output.named_) {
      output.stream_ = &out;
      return output;
    }
    output.file_ = std::make_unique<std::ofstream>(
        *request.path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!*output.file_)
      throw InputError("cannot write '" + output.name_ + "': " + std::strerror(errno));
    output.stream_ = output.file_.get();
    return output;
  }
  output.lines_ = openOutput(request.path, out);
  output.buffer_ = std::make_unique<LineSinkBuffer>(*output.lines_);
  // An ostream catches what its buffer throws and sets badbit; with badbit in the exception mask
  // it rethrows that same exception, so the sink's own message reaches the caller.
  output.lineStream_ = std::make_unique<std::ostream>(output.buffer_.get());
  // A failed write is reported by the sink itself, with its reason.
  output.lineStream_->exceptions(std::ios::badbit);
  output.stream_ = output.lineStream_.get();
  return output;
}

void StepOutput::close() {
  // With a line sink the outcome rests on its flush alone; the stream's state is checked only for
  // raw output.
  if (lines_) return lines_->flush();
  if (stream_ == nullptr) return;
  stream_->flush();
  if (!*stream_) throw InputError("cannot write '" + name_ + "': " + std::strerror(errno));
}

void StepOutput::flushQuietly() noexcept {
  // close() throws on a failed write, and an exception leaving a noexcept function would end the
  // program.
  try {
    close();
  } catch (...) {
  }
}

}  // namespace plenvask::sim
