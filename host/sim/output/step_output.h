// Where a simulation's steps go: text and CSV in whole lines through a
// LineSink (so that an interrupt or a crash leaves no cut line), a .npy
// array through an OutputFile that its writer seeks in where it can.
#ifndef PLENVASK_SIM_OUTPUT_STEP_OUTPUT_H
#define PLENVASK_SIM_OUTPUT_STEP_OUTPUT_H

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "sim/output/line_sink.h"
#include "sim/output/output_file.h"
#include "sim/output/output_formats.h"

namespace plenvask::sim {

// An unbuffered stream buffer over a LineSink: each write is handed to the
// sink as it is, and a flush writes what the sink holds.
class LineSinkBuffer : public std::streambuf {
 public:
  explicit LineSinkBuffer(LineSink& sink) : sink_(sink) {}

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  LineSink& sink_;
};

class StepOutput {
 public:
  StepOutput() = default;
  // The request's file (or standard output, `out`, for none or "-") opened
  // for its format. Throws InputError "cannot write 'FILE': REASON".
  static StepOutput open(const OutputRequest& request, std::ostream& out);

  std::ostream& stream() { return *stream_; }
  // The file of a .npy output, which its writer writes itself.
  OutputFile* npyFile() { return npy_.get(); }
  // The sink of a text or CSV output, whose complete lines a crash writes.
  LineSink* lines() { return lines_.get(); }
  // Writes everything out; throws InputError with the reason of a failure.
  void close();
  // Writes what it can after a failure, which stays the one reported.
  void flushQuietly() noexcept;

 private:
  std::unique_ptr<LineSink> lines_;
  std::unique_ptr<LineSinkBuffer> buffer_;
  std::unique_ptr<std::ostream> lineStream_;
  std::unique_ptr<OutputFile> npy_;
  std::ostream* stream_ = nullptr;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OUTPUT_STEP_OUTPUT_H
