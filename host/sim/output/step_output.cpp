// Opening and closing the output of a simulation's steps.
#include "sim/output/step_output.h"

#include "sim/base/errors.h"
#include "sim/output/line_sink.h"

namespace plenvask::sim {

// Chooses the route by whether the request's format is written in lines. Characters put into
// lineStream_ pass through buffer_ to the sink in lines_, while a binary format gets an OutputFile
// and keeps only a pointer to the caller's stream. The buffer holds no characters itself, so close
// has only the sink to flush.
std::streamsize LineSinkBuffer::xsputn(const char* data, std::streamsize count) {
  sink_.write({data, static_cast<size_t>(count)});
  return count;
}

LineSinkBuffer::int_type LineSinkBuffer::overflow(int_type c) {
  // An eof argument carries no character: nothing is written, and a value other than eof reports
  // success.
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
  if (!outputFormatOf(request).lines) {
    out.flush();
    output.npy_ = request.path && *request.path != "-" ? OutputFile::create(*request.path)
                                                       : OutputFile::standardOutput();
    output.stream_ = &out;
    return output;
  }
  output.lines_ = openOutput(request.path, out);
  // Each layer points to the one before it on the heap, so these links stay valid when the
  // StepOutput is moved.
  output.buffer_ = std::make_unique<LineSinkBuffer>(*output.lines_);
  output.lineStream_ = std::make_unique<std::ostream>(output.buffer_.get());
  // A failed write is reported by the sink itself, with its reason.
  output.lineStream_->exceptions(std::ios::badbit);
  output.stream_ = output.lineStream_.get();
  return output;
}

void StepOutput::close() {
  if (lines_) lines_->flush();
}

void StepOutput::flushQuietly() noexcept {
  try {
    close();
  } catch (...) {
  }
}

}  // namespace plenvask::sim
