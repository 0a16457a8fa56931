// Inputs and output chosen by --input-format, --output-format and the .npy
// extension of the file names.
#include "cli/signal_io.h"

#include <filesystem>
#include <limits>

#include "plenvask/host_constants.h"
#include "sim/npy_source.h"
#include "sim/prefetch_source.h"
#include "sim/signal_file.h"
#include "sim/sim_errors.h"
#include "sim/table_reader.h"
#include "sim/threaded_writer.h"

namespace plenvask::cli {

namespace {

// Opens a simulation's data and reset inputs and builds its output writer. The data input and the
// output follow an explicit format option before the file name; the reset input goes by its name
// alone. openDataInput settles the shape and complexity along with the source, so a caller can set
// up the input port before it asks for steps. The streams come from the caller; paths serve to
// choose a format and to learn whether a regular file is behind the name.
bool hasNpyName(const std::string& path) {
  // More than 4 characters are needed, so a.npy matches and a bare .npy does not; the case must
  // match too.
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".npy") == 0;
}

// The reset file of plain text, one value per line.
class TextResetSource : public sim::ResetSource {
 public:
  TextResetSource(std::istream& in, const std::string& name, int32_t dtype)
      : reader_(in, name, dtype) {}
  double next(long step) override { return reader_.next(step); }

 private:
  sim::ResetReader reader_;
};

// Empty for standard input, a pipe, a device or a failed query. openTextInput uses it twice: as a
// size for the reader and as the sign that the file can be parsed ahead.
std::optional<uint64_t> regularFileSize(const std::string& path) {
  std::error_code error;
  if (path == "-" || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

// Dimensions as --dims takes them: N or R,C.
std::string dimsText(const kit::Dims& dims) {
  if (dims.numDims == 2) return std::to_string(dims.dims[0]) + "," + std::to_string(dims.dims[1]);
  return std::to_string(dims.width);
}

// The array carries its own shape, so --dims can only agree with it; a difference is a usage
// error.
DataInput openNpyInput(const Options& options, std::istream& in, const std::string& name) {
  if (options.dataType != DTYPE_DOUBLE && options.dataType != DTYPE_SINGLE)
    throw sim::UsageError("a .npy data input needs a double or single data type");
  auto source = std::make_unique<sim::NpyDataSource>(
      in, name, sim::ElementFormat{options.complex, options.dataType});
  if (options.dims && !(*options.dims == source->dims()))
    throw sim::UsageError("--dims " + dimsText(*options.dims) + " disagrees with '" + name +
                          "', whose steps are " + dimsText(source->dims()));
  // Shape and complexity are read before the move, which leaves source null.
  DataInput input;
  input.dims = source->dims();
  input.complex = options.complex || source->complex();
  input.source = std::move(source);
  return input;
}

// The width taken from the first data line, as a port width.
int32_t firstLineWidth(const std::string& name, size_t count) {
  // Tested before the cast, which could turn a larger count into a wrong or negative width.
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw sim::InputError(name + ": the first data line has " + std::to_string(count) +
                          " values, more than an input can have (2147483647)");
  return static_cast<int32_t>(count);
}

DataInput openTextInput(const Options& options, std::istream& in, const std::string& path,
                        const std::string& name) {
  const FormatOptions& formats = options.formats;
  sim::TextLayout layout{formats.delimiter, formats.decimalComma, formats.header, formats.columns};
  // 0 stands for no --dims; the width then comes from the first data line.
  const size_t width = options.dims ? static_cast<size_t>(options.dims->width) : 0;
  auto reader = std::make_unique<sim::TableReader>(
      in, name, sim::ElementFormat{options.complex, options.dataType}, width, std::move(layout),
      regularFileSize(path));
  const std::optional<size_t> firstWidth = reader->width();
  if (!firstWidth)
    throw sim::InputError(name + ": no data line to take the input's width from; give --dims");
  DataInput input;
  // Given dimensions are kept as they are, so a matrix stays one; a width from the file makes a
  // vector.
  input.dims = options.dims ? *options.dims : kit::Dims::vector(firstLineWidth(name, *firstWidth));
  input.complex = options.complex;
  // Taken while reader is still held here, before either branch below moves it away.
  input.warnings = reader->warnings();
  // A regular file is parsed ahead on a thread of its own; standard input,
  // a pipe or a terminal is read only as the steps need it, so that an
  // interrupt ends a read that waits for more.
  if (regularFileSize(path))
    input.source = std::make_unique<sim::PrefetchSource>(std::move(reader));
  else
    input.source = std::move(reader);
  return input;
}

}  // namespace

DataInput openDataInput(const Options& options, std::istream& in, const std::string& path,
                        const std::string& name) {
  const bool npy =
      options.formats.inputFormat ? *options.formats.inputFormat == "npy" : hasNpyName(path);
  if (npy) return openNpyInput(options, in, name);
  return openTextInput(options, in, path, name);
}

// Starts resetType from the option. A text file keeps that; a .npy file replaces it with the
// array's own type unless the type was given. setType comes last, so the source and the caller end
// up with the same type.
std::unique_ptr<sim::ResetSource> openResetInput(const Options& options, std::istream& in,
                                                 const std::string& path, const std::string& name,
                                                 int32_t& resetType) {
  resetType = options.resetType;
  if (!hasNpyName(path)) return std::make_unique<TextResetSource>(in, name, resetType);
  auto source = std::make_unique<sim::NpyResetSource>(in, name);
  if (!options.formats.resetTypeGiven) resetType = source->naturalType();
  source->setType(resetType);
  return source;
}

// Makes the same choice as makeOutputWriter; the two must change together, or a caller would
// expect one format and get another.
bool writesNpy(const Options& options) {
  return options.formats.outputFormat ? *options.formats.outputFormat == "npy"
                                      : options.output && hasNpyName(*options.output);
}

std::unique_ptr<sim::OutputWriter> makeOutputWriter(const Options& options, std::ostream& out,
                                                    bool namedFile, const sim::OutputShape& shape) {
  // An explicit format wins, then the .npy ending; with no output named the result is text.
  const std::string format = options.formats.outputFormat ? *options.formats.outputFormat
                             : options.output && hasNpyName(*options.output) ? "npy"
                                                                             : "text";
  const bool interactive = options.input == "-";
  std::unique_ptr<sim::OutputWriter> writer;
  if (format == "npy")
    writer = sim::makeNpyWriter(out, shape, namedFile);
  else if (format == "csv")
    writer = sim::makeCsvWriter(out, shape, options.sampleTime, options.offsetTime, interactive);
  else
    writer = sim::makeTextWriter(out, shape, interactive);
  // Returns ahead of the threading below, so the last-step writer wraps the plain writer directly.
  if (options.formats.last) return sim::makeLastStepWriter(std::move(writer), shape);
  // Text is formatted on a thread of its own, unless each line must go out
  // as soon as its step is done.
  if (format != "npy" && !interactive) writer = sim::makeThreadedWriter(std::move(writer), shape);
  return writer;
}

}  // namespace plenvask::cli
