// Fuzz target: outputs that a full file cuts short. Random steps of a random
// shape go as text or CSV lines through a line sink, in random pieces of
// whole lines and random flushes, and as a .npy array through its writer, to
// a file that fills up at a random byte. Afterwards the text file must hold
// exactly the whole lines that fitted, and the .npy file be empty or a valid
// array of exactly the whole steps that fitted, their bytes those of the same
// array written without a limit; a write error is reported exactly when the
// output did not fit.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "failing_output.h"
#include "fuzz_support.h"
#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/npy_format.h"
#include "sim/output/line_sink.h"
#include "sim/output/output_writer.h"

namespace {

using fuzzsupport::FailingOutputFile;
using fuzzsupport::Input;
using fuzzsupport::require;
using plenvask::sim::InputError;
using plenvask::sim::OutputShape;

const std::string FULL = "cannot write 'out': No space left on device";

struct Steps {
  OutputShape shape;
  size_t stride = 1;  // parts a step
  size_t count = 0;
  std::vector<double> parts;
  const double* step(size_t index) const { return parts.data() + index * stride; }
};

// At most this many parts in all: lines enough to pass the sink's buffer
// many times, and enough steps for the .npy writer to write more than one
// piece.
constexpr size_t MAX_LINE_PARTS = size_t{1} << 15;
constexpr size_t MAX_ARRAY_PARTS = size_t{1} << 18;

Steps drawSteps(Input& in, size_t maxParts) {
  Steps steps;
  const int32_t rows = in.range<int32_t>(1, 4), cols = in.range<int32_t>(1, 16);
  steps.shape.dims = in.flag() ? plenvask::kit::Dims::matrix(rows, cols)
                               : plenvask::kit::Dims::vector(rows * cols);
  steps.shape.dataType = in.flag() ? DTYPE_SINGLE : DTYPE_DOUBLE;
  steps.shape.complex = in.range<int>(0, 3) == 0;
  steps.stride = static_cast<size_t>(rows * cols) * (steps.shape.complex ? 2 : 1);
  const size_t most = maxParts / steps.stride;
  steps.count = in.range<int>(0, 7) == 0 ? in.range<size_t>(0, most) : in.range<size_t>(0, 64);
  steps.parts.resize(steps.count * steps.stride);
  // Parts drawn while the input lasts, then counted.
  for (size_t i = 0; i < steps.parts.size(); ++i)
    steps.parts[i] = in.empty() ? static_cast<double>(i) : in.edgyDouble();
  return steps;
}

// The limit: anywhere in the output, at its end, or past it.
size_t drawLimit(Input& in, size_t total) {
  switch (in.range<int>(0, 3)) {
    case 0:
      return total;
    case 1:
      return total + in.range<size_t>(1, 64);
    default:
      return total == 0 ? 0 : in.range<size_t>(0, total - 1);
  }
}

void checkLines(Input& in, const Steps& steps) {
  std::ostringstream formatted;
  const auto writer = in.flag()
                          ? plenvask::sim::makeCsvWriter(formatted, steps.shape, 0.5, 0, false)
                          : plenvask::sim::makeTextWriter(formatted, steps.shape, false);
  for (size_t s = 0; s < steps.count; ++s) writer->write(static_cast<long>(s + 1), steps.step(s));
  writer->finish();
  const std::string text = formatted.str();
  const size_t limit = drawLimit(in, text.size());

  auto owned = std::make_unique<FailingOutputFile>(limit);
  const FailingOutputFile& file = *owned;
  plenvask::sim::LineSink sink(std::move(owned));
  std::string error;
  try {
    // Pieces of whole lines, some longer than the sink's buffer.
    for (size_t at = 0; at < text.size();) {
      const size_t reach = in.flag() ? in.range<size_t>(1, 200) : in.range<size_t>(1, 200000);
      size_t end = text.find('\n', std::min(text.size() - 1, at + reach - 1));
      end = end == std::string::npos ? text.size() : end + 1;
      sink.write(std::string_view(text).substr(at, end - at));
      if (in.range<int>(0, 7) == 0) sink.flush();
      at = end;
    }
    sink.flush();
  } catch (const InputError& thrown) {
    error = thrown.what();
  }
  const bool fits = text.size() <= limit;
  require(error == (fits ? "" : FULL), "a write error exactly when the lines do not fit", error);
  const size_t kept = fits ? text.size() : limit == 0 ? 0 : text.rfind('\n', limit - 1) + 1;
  require(file.contents() == text.substr(0, kept), "the file holds the whole lines that fitted");
}

// Writes the steps as a .npy array to file; returns the write error, or "".
std::string writeArray(plenvask::sim::OutputFile& file, const Steps& steps) {
  const auto writer = plenvask::sim::makeNpyWriter(file, steps.shape);
  try {
    for (size_t s = 0; s < steps.count; ++s) writer->write(static_cast<long>(s + 1), steps.step(s));
    writer->finish();
  } catch (const InputError& thrown) {
    writer->finishAfterFailure();
    return thrown.what();
  }
  return "";
}

plenvask::sim::NpyHeader headerOf(const std::string& bytes) {
  std::istringstream in(bytes);
  try {
    return plenvask::sim::readNpyHeader(in, "out");
  } catch (const InputError& error) {
    fuzzsupport::fail("the array's header reads back", error.what());
  }
}

void checkArray(Input& in, const Steps& steps) {
  FailingOutputFile unlimited;
  require(writeArray(unlimited, steps).empty(), "an array without a limit is written");
  const std::string whole = unlimited.contents();
  const plenvask::sim::NpyHeader header = headerOf(whole);
  require(header.shape[0] == steps.count && whole.size() == header.headerBytes + header.dataBytes(),
          "the whole array holds every step");
  const size_t stepBytes = steps.count == 0 ? 1 : header.dataBytes() / steps.count;

  // Opened to append, the file cannot seek, and the array is held to the end.
  const bool held = in.flag();
  const size_t limit = drawLimit(in, whole.size());
  FailingOutputFile file(limit, held);
  const std::string error = writeArray(file, steps);
  const bool fits = whole.size() <= limit;
  require(error == (fits ? "" : FULL), "a write error exactly when the array does not fit", error);
  const std::string bytes = file.contents();
  if (fits) {
    require(bytes == whole, "an array that fits is written whole");
    return;
  }
  if (held || limit < header.headerBytes) {
    require(bytes.empty(), "an array without whole steps to keep is taken off");
    return;
  }
  const plenvask::sim::NpyHeader cut = headerOf(bytes);
  const uint64_t kept = (limit - header.headerBytes) / stepBytes;
  std::vector<uint64_t> shape = header.shape;
  shape[0] = kept;
  require(cut.shape == shape && cut.descr == header.descr && cut.headerBytes == header.headerBytes,
          "the header of a cut array gives its whole steps");
  require(bytes.size() == header.headerBytes + kept * stepBytes &&
              bytes.compare(header.headerBytes, std::string::npos, whole, header.headerBytes,
                            kept * stepBytes) == 0,
          "a cut array holds the bytes of its whole steps");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const bool lines = in.flag();
  const Steps steps = drawSteps(in, lines ? MAX_LINE_PARTS : MAX_ARRAY_PARTS);
  if (lines)
    checkLines(in, steps);
  else
    checkArray(in, steps);
  return 0;
}
