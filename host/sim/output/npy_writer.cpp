// .npy output: the steps' elements in the port's precision, transposed from
// the port's column-major order into the array's C order by the tiled
// layout copy, straight from the port where it is given. To a file that can
// seek they are streamed behind a header rewritten with the count of steps
// after every piece; to one that cannot (a pipe, a FIFO, a terminal) they are
// held, and written behind their header at the end.
#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "plenvask/host_constants.h"
#include "sim/base/layout_copy.h"
#include "sim/base/npy_format.h"
#include "sim/base/uninitialised_buffer.h"
#include "sim/output/output_file.h"
#include "sim/output/output_writer.h"

namespace plenvask::sim {

namespace {

constexpr size_t FLUSH_BYTES = size_t{1} << 20;

class NpyWriter : public OutputWriter {
 public:
  NpyWriter(OutputFile& file, const OutputShape& shape)
      : file_(file), shape_(shape), streamed_(file.canSeek()) {
    const bool single = shape.dataType == DTYPE_SINGLE;
    const char order = std::endian::native == std::endian::little ? '<' : '>';
    descr_ =
        std::string(1, order) + (shape.complex ? (single ? "c8" : "c16") : (single ? "f4" : "f8"));
    headerBytes_ = npyHeaderText(descr_, shapeOf(std::numeric_limits<uint64_t>::max())).size();
    stepBytes_ = static_cast<size_t>(shape.dims.width) * (shape.complex ? 2 : 1) *
                 (single ? sizeof(float) : sizeof(double));
    if (streamed_) {
      const std::string header = headerText(0);
      data_.assign(header.begin(), header.end());
    }
  }

  void write(long, const double* values) override {
    if (shape_.dataType != DTYPE_SINGLE) return append(values);
    narrowed_.resize(stepBytes_ / sizeof(float));
    for (size_t i = 0; i < narrowed_.size(); ++i) narrowed_[i] = static_cast<float>(values[i]);
    append(narrowed_.data());
  }

  // The port holds the step in the array's type already.
  void writePort(long, const PortSignal& port) override { append(port.data); }

  void finish() override {
    if (finished_ || failed_) return;
    finished_ = true;
    if (streamed_)
      writeStreamed();
    else
      writeHeld();
  }

 private:
  // One step of elements of the array's type in the port's column-major
  // order, transposed into the array's C order.
  void append(const void* step) {
    if (failed_) return;
    const kit::Dims& dims = shape_.dims;
    const size_t rows = dims.numDims == 2 ? static_cast<size_t>(dims.dims[0]) : 1;
    const size_t elements = static_cast<size_t>(dims.width);
    const size_t at = data_.size();
    data_.resize(at + stepBytes_);
    copyFromColumnMajor(step, data_.data() + at, rows, elements / rows, stepBytes_ / elements);
    ++steps_;
    if (streamed_ && data_.size() >= FLUSH_BYTES) writeStreamed();
  }

  std::vector<uint64_t> shapeOf(uint64_t steps) const {
    const kit::Dims& dims = shape_.dims;
    std::vector<uint64_t> shape = {steps};
    if (dims.numDims == 2) {
      shape.push_back(static_cast<uint64_t>(dims.dims[0]));
      shape.push_back(static_cast<uint64_t>(dims.dims[1]));
    } else if (dims.width != 1) {
      shape.push_back(static_cast<uint64_t>(dims.width));
    }
    return shape;
  }

  // Every header has the size of the widest count, so one can replace another.
  std::string headerText(uint64_t steps) const {
    return npyHeaderText(descr_, shapeOf(steps), headerBytes_);
  }

  // The pieces so far after what is on the file (the header first), and the
  // header settled to the steps they hold.
  void writeStreamed() {
    if (!started_) headerAt_ = file_.position();
    started_ = true;
    const OutputFile::Written written = file_.writeAll(data_.data(), data_.size());
    if (written.error != 0) failStreamed(onFile_ + written.bytes, written.error);
    onFile_ += data_.size();
    data_.clear();
    file_.writeAt(headerAt_, headerText(steps_));
  }

  // A streamed array that a write stopped after `reached` of its bytes:
  // cut back to its last whole step, with the header saying so.
  [[noreturn]] void failStreamed(uint64_t reached, int error) {
    failed_ = true;
    const uint64_t whole = reached < headerBytes_
                               ? 0
                               : headerBytes_ + (reached - headerBytes_) / stepBytes_ * stepBytes_;
    file_.cutBack(static_cast<size_t>(reached - whole));
    if (whole > 0) {
      try {
        file_.writeAt(headerAt_, headerText((whole - headerBytes_) / stepBytes_));
      } catch (...) {
        // The write error is the one to report.
      }
    }
    file_.throwWriteError(error);
  }

  // Every step behind its header; an array cut short is taken off again.
  void writeHeld() {
    const std::string header = headerText(steps_);
    OutputFile::Written written = file_.writeAll(header.data(), header.size());
    size_t reached = written.bytes;
    if (written.error == 0) {
      written = file_.writeAll(data_.data(), data_.size());
      reached += written.bytes;
    }
    data_.clear();
    if (written.error == 0) return;
    failed_ = true;
    file_.cutBack(reached);
    file_.throwWriteError(written.error);
  }

  OutputFile& file_;
  OutputShape shape_;
  bool streamed_;
  std::string descr_;
  size_t headerBytes_ = 0;
  size_t stepBytes_ = 0;
  uint64_t steps_ = 0;
  UninitialisedBuffer<char> data_;       // what is not yet written
  UninitialisedBuffer<float> narrowed_;  // a step of doubles in single precision
  uint64_t headerAt_ = 0, onFile_ = 0;
  bool started_ = false, finished_ = false, failed_ = false;
};

}  // namespace

std::unique_ptr<OutputWriter> makeNpyWriter(OutputFile& file, const OutputShape& shape) {
  return std::make_unique<NpyWriter>(file, shape);
}

}  // namespace plenvask::sim
