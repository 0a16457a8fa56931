// .npy output: the steps' elements in the port's precision, transposed from
// the port's column-major order into the array's C order. To a file that can
// seek they are streamed behind a header rewritten with the count of steps
// after every piece; to one that cannot (a pipe, a FIFO, a terminal) they are
// held, and written behind their header at the end.
#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "plenvask/host_constants.h"
#include "sim/base/npy_format.h"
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
    stepBytes_ =
        std::max<uint64_t>(1, static_cast<uint64_t>(shape.dims.width) * (shape.complex ? 2 : 1) *
                                  (single ? sizeof(float) : sizeof(double)));
    if (streamed_) data_ = headerText(0);
  }

  void write(long, const double* values) override {
    if (failed_) return;
    const kit::Dims& dims = shape_.dims;
    const size_t rows = dims.numDims == 2 ? static_cast<size_t>(dims.dims[0]) : 1;
    const size_t elements = static_cast<size_t>(dims.width), cols = elements / rows;
    const size_t parts = shape_.complex ? 2 : 1;
    if (rows == 1 && shape_.dataType != DTYPE_SINGLE)
      data_.append(reinterpret_cast<const char*>(values), elements * parts * sizeof(double));
    else
      appendTransposed(values, rows, cols, parts);
    ++steps_;
    if (streamed_ && data_.size() >= FLUSH_BYTES) writeStreamed();
  }

  void finish() override {
    if (finished_ || failed_) return;
    finished_ = true;
    if (streamed_)
      writeStreamed();
    else
      writeHeld();
  }

 private:
  void appendTransposed(const double* values, size_t rows, size_t cols, size_t parts) {
    // C order: a[s, k, j] with j fastest; the port holds (k, j) at j * rows + k.
    for (size_t k = 0; k < rows; ++k)
      for (size_t j = 0; j < cols; ++j)
        for (size_t p = 0; p < parts; ++p) append(values[(j * rows + k) * parts + p]);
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

  void append(double value) {
    if (shape_.dataType == DTYPE_SINGLE) {
      const float element = static_cast<float>(value);
      data_.append(reinterpret_cast<const char*>(&element), sizeof element);
    } else {
      data_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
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
  uint64_t stepBytes_ = 1;
  uint64_t steps_ = 0;
  std::string data_;  // what is not yet written
  uint64_t headerAt_ = 0, onFile_ = 0;
  bool started_ = false, finished_ = false, failed_ = false;
};

}  // namespace

std::unique_ptr<OutputWriter> makeNpyWriter(OutputFile& file, const OutputShape& shape) {
  return std::make_unique<NpyWriter>(file, shape);
}

}  // namespace plenvask::sim
