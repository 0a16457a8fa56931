// .npy output: the steps' elements in the port's precision, transposed from
// the port's column-major order into the array's C order, behind a header
// whose step count is settled at the end.
#include <bit>
#include <limits>
#include <string>

#include "plenvask/host_constants.h"
#include "sim/npy_format.h"
#include "sim/output_writer.h"
#include "sim/sim_errors.h"

namespace plenvask::sim {

namespace {

// Collects the steps' raw element bytes in data_ and puts a NumPy header in front of them. On a
// seekable stream a header for zero steps goes out first, the data follows in large pieces, and
// finish overwrites the header with the real count. Otherwise everything stays in memory until
// finish, when the count is known. The overwrite needs a header of unchanged length, so
// headerBytes_ is measured once and passed to each header written.
constexpr size_t FLUSH_BYTES = size_t{1} << 20;

class NpyWriter : public OutputWriter {
 public:
  NpyWriter(std::ostream& out, const OutputShape& shape, bool seekable)
      : out_(out), shape_(shape), seekable_(seekable) {
    const bool single = shape.dataType == DTYPE_SINGLE;
    // Elements are copied as they lie in memory, so the descriptor names the host's byte order:
    // complex doubles on a little-endian host give "<c16".
    const char order = std::endian::native == std::endian::little ? '<' : '>';
    descr_ =
        std::string(1, order) + (shape.complex ? (single ? "c8" : "c16") : (single ? "f4" : "f8"));
    // The largest possible count has the most digits, so a header measured with it leaves room for
    // the count that finish writes.
    headerBytes_ = npyHeaderText(descr_, shapeOf(std::numeric_limits<uint64_t>::max())).size();
    if (seekable_) out_ << npyHeaderText(descr_, shapeOf(0), headerBytes_);
  }

  void write(long, const double* values) override {
    const kit::Dims& dims = shape_.dims;
    const size_t rows = dims.numDims == 2 ? static_cast<size_t>(dims.dims[0]) : 1;
    const size_t elements = static_cast<size_t>(dims.width), cols = elements / rows;
    const size_t parts = shape_.complex ? 2 : 1;
    // A single row of doubles is already in C order and is copied whole; several rows need
    // reordering, and single precision needs narrowing.
    if (rows == 1 && shape_.dataType != DTYPE_SINGLE)
      data_.append(reinterpret_cast<const char*>(values), elements * parts * sizeof(double));
    else
      appendTransposed(values, rows, cols, parts);
    ++steps_;
    if (seekable_ && data_.size() >= FLUSH_BYTES) flush();
  }

  // For a 2 x 3 matrix the port's elements are taken in the order 0, 2, 4, 1, 3, 5; a complex
  // element's two parts stay together.
  void appendTransposed(const double* values, size_t rows, size_t cols, size_t parts) {
    // C order: a[s, k, j] with j fastest; the port holds (k, j) at j * rows + k.
    for (size_t k = 0; k < rows; ++k)
      for (size_t j = 0; j < cols; ++j)
        for (size_t p = 0; p < parts; ++p) append(values[(j * rows + k) * parts + p]);
  }

  void finish() override {
    if (finished_) return;
    finished_ = true;
    if (!seekable_) out_ << npyHeaderText(descr_, shapeOf(steps_), headerBytes_);
    flush();
    if (seekable_) {
      // The header is rewritten at offset 0, so the array has to start the stream; the position
      // then returns to the end.
      out_.seekp(0);
      out_ << npyHeaderText(descr_, shapeOf(steps_), headerBytes_);
      out_.seekp(0, std::ios::end);
    }
    out_.flush();
  }

 private:
  // A scalar output adds no dimension: 100 steps give (100), while width 3 gives (100, 3) and a 2
  // x 3 matrix (100, 2, 3).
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

  void append(double value) {
    if (shape_.dataType == DTYPE_SINGLE) {
      const float element = static_cast<float>(value);
      data_.append(reinterpret_cast<const char*>(&element), sizeof element);
    } else {
      data_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
  }

  void flush() {
    out_.write(data_.data(), static_cast<std::streamsize>(data_.size()));
    data_.clear();
  }

  std::ostream& out_;
  OutputShape shape_;
  bool seekable_;
  std::string descr_;
  size_t headerBytes_ = 0;
  uint64_t steps_ = 0;
  std::string data_;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<OutputWriter> makeNpyWriter(std::ostream& out, const OutputShape& shape,
                                            bool seekable) {
  return std::make_unique<NpyWriter>(out, shape, seekable);
}

}  // namespace plenvask::sim
