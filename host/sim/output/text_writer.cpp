// Text and CSV output: each element's shortest round-trip decimal written
// into a buffer that goes to the stream in large pieces.
#include <charconv>
#include <cmath>
#include <string>

#include "plenvask/host_constants.h"
#include "sim/base/number_text.h"
#include "sim/base/time_stamps.h"
#include "sim/output/csv_field.h"
#include "sim/output/output_writer.h"

namespace plenvask::sim {

namespace {

constexpr size_t FLUSH_BYTES = size_t{1} << 16;
// The longest text of a real element: a sign, 17 digits, a point, an
// exponent such as e-308 and a comma; of a complex one, two such parts, the
// imaginary part's sign and "i".
constexpr size_t ELEMENT_BYTES = 25, COMPLEX_ELEMENT_BYTES = 2 * ELEMENT_BYTES + 2;

// The same text as formatElement, without a string of its own for the
// floating types.
void appendReal(std::string& line, int32_t dtype, double value) {
  char buffer[64];
  std::to_chars_result result{};
  if (std::isnan(value)) {
    line += "nan";
    return;
  }
  if (dtype == DTYPE_DOUBLE)
    result = std::to_chars(buffer, buffer + sizeof buffer, value);
  else if (dtype == DTYPE_SINGLE)
    result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
  else
    return void(line += formatElement(dtype, value));
  line.append(buffer, result.ptr);
}

class TextWriter : public OutputWriter {
 public:
  TextWriter(std::ostream& out, const OutputShape& shape, bool flushEachLine)
      : out_(out), shape_(shape), flushEachLine_(flushEachLine) {}

  void write(long step, const double* values) override {
    const size_t elements = static_cast<size_t>(shape_.dims.width);
    // Room for the whole line at once, so that a wide line does not pass
    // through ever larger copies of itself; what is not written to is not
    // taken from the system.
    buffer_.reserve(buffer_.size() + 64 +
                    elements * (shape_.complex ? COMPLEX_ELEMENT_BYTES : ELEMENT_BYTES));
    writePrefix(step);
    for (size_t i = 0; i < elements; ++i) {
      if (i > 0) buffer_ += ',';
      if (shape_.complex)
        buffer_ += formatComplexElement(shape_.dataType, values[2 * i], values[2 * i + 1]);
      else
        appendReal(buffer_, shape_.dataType, values[i]);
    }
    buffer_ += '\n';
    if (flushEachLine_ || buffer_.size() >= FLUSH_BYTES) flush();
  }

  void finish() override { flush(); }

 protected:
  // What a line holds before the elements.
  virtual void writePrefix(long) {}
  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    out_.flush();
  }

  std::ostream& out_;
  OutputShape shape_;
  bool flushEachLine_;
  std::string buffer_;
};

class CsvWriter : public TextWriter {
 public:
  CsvWriter(std::ostream& out, const OutputShape& shape, double sampleTime, double offsetTime,
            bool flushEachLine, const CsvColumns& columns)
      : TextWriter(out, shape, flushEachLine),
        sampleTime_(sampleTime),
        offsetTime_(offsetTime),
        stamps_(columns.timeStamps) {
    const size_t width = static_cast<size_t>(shape.dims.width);
    // The input's names name the elements where each has one: a 1-D output
    // of one element per input column.
    const bool named = shape.dims.numDims != 2 && columns.names.size() == width;
    buffer_ = "step,";
    appendCsvField(buffer_, columns.timeName.empty() ? "time" : columns.timeName);
    for (size_t i = 0; i < width; ++i) {
      buffer_ += ',';
      appendCsvField(buffer_, named ? columns.names[i] : outputElementName(shape.dims, i));
    }
    buffer_ += '\n';
  }

 private:
  void writePrefix(long step) override {
    buffer_ += std::to_string(step);
    buffer_ += ',';
    const std::string stamp = stamps_ ? stamps_->take(step) : std::string();
    if (!stamp.empty())
      appendCsvField(buffer_, stamp);
    else
      appendReal(buffer_, DTYPE_DOUBLE, offsetTime_ + static_cast<double>(step - 1) * sampleTime_);
    buffer_ += ',';
  }

  double sampleTime_, offsetTime_;
  std::shared_ptr<TimeStamps> stamps_;
};

}  // namespace

std::unique_ptr<OutputWriter> makeTextWriter(std::ostream& out, const OutputShape& shape,
                                             bool flushEachLine) {
  return std::make_unique<TextWriter>(out, shape, flushEachLine);
}

std::unique_ptr<OutputWriter> makeCsvWriter(std::ostream& out, const OutputShape& shape,
                                            double sampleTime, double offsetTime,
                                            bool flushEachLine) {
  return makeCsvWriter(out, shape, sampleTime, offsetTime, flushEachLine, {});
}

std::unique_ptr<OutputWriter> makeCsvWriter(std::ostream& out, const OutputShape& shape,
                                            double sampleTime, double offsetTime,
                                            bool flushEachLine, const CsvColumns& columns) {
  return std::make_unique<CsvWriter>(out, shape, sampleTime, offsetTime, flushEachLine, columns);
}

}  // namespace plenvask::sim
