// The input formats: a text table (plain signal lines, or CSV with a header,
// columns, a delimiter and decimal commas) and a .npy array.
#include "sim/input/input_formats.h"

#include <filesystem>
#include <limits>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/format_table.h"
#include "sim/input/npy_source.h"
#include "sim/input/parallel_table_source.h"
#include "sim/input/prefetch_source.h"
#include "sim/input/signal_file.h"
#include "sim/input/table_reader.h"

namespace plenvask::sim {

namespace {

// Opens data and reset inputs through a table of formats, chosen by the path's extension or, for
// data, by a given name. Each entry's openers build a reader on the request's stream, settle the
// element type and the dimensions from the request or else from the file, and return them together
// with the source. The sources go on reading that stream step by step, so it has to outlive them.
// Whether a path is a regular file of known size decides if a text table is parsed ahead or only
// as steps are asked for.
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

DataInput openNpyData(const DataRequest& request) {
  if (request.dataType && *request.dataType != DTYPE_DOUBLE && *request.dataType != DTYPE_SINGLE)
    throw UsageError("a .npy data input needs a double or single data type");
  auto source = std::make_unique<NpyDataSource>(
      *request.in, request.name,
      ElementFormat{request.complex, request.dataType.value_or(DTYPE_DOUBLE)});
  // The array's own type is known only once the constructor has read the header, so the source is
  // opened as double when no type is requested, and setSingle then settles it.
  const int32_t dtype =
      request.dataType.value_or(source->singleData() ? DTYPE_SINGLE : DTYPE_DOUBLE);
  source->setSingle(dtype == DTYPE_SINGLE);
  // Columns are chosen before the comparison with --dims because the choice changes dims(): three
  // columns taken of eight agree with --dims 3, not 8.
  if (!request.layout.columns.empty()) source->selectColumns(request.layout.columns);
  if (request.dims && !(*request.dims == source->dims()))
    throw UsageError("--dims " + dimsText(*request.dims) + " disagrees with '" + request.name +
                     "', whose steps are " + dimsText(source->dims()));
  DataInput input;
  input.dims = source->dims();
  input.complex = source->complex();
  input.dataType = dtype;
  // Moved last, as the dimensions and the complexity above are read from the source.
  input.source = std::move(source);
  return input;
}

// The width taken from the first data line, as a port width.
int32_t firstLineWidth(const std::string& name, size_t count) {
  // Checked before the cast below, which could not hold a larger count in 32 bits.
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw InputError(name + ": the first data line has " + std::to_string(count) +
                     " values, more than an input can have (2147483647)");
  return static_cast<int32_t>(count);
}

DataInput openTextData(const DataRequest& request) {
  const int32_t dtype = request.dataType.value_or(DTYPE_DOUBLE);
  // A width of 0 leaves it to the first data line, and the reader then reports what it found;
  // without such a line there is no width and the input is refused.
  const size_t width = request.dims ? static_cast<size_t>(request.dims->width) : 0;
  auto reader = std::make_unique<TableReader>(*request.in, request.name,
                                              ElementFormat{request.complex, dtype}, width,
                                              request.layout, regularFileSize(request.path));
  const std::optional<size_t> firstWidth = reader->width();
  if (!firstWidth)
    throw InputError(request.name + ": no data line to take the input's width from; give --dims");
  DataInput input;
  input.dims =
      request.dims ? *request.dims : kit::Dims::vector(firstLineWidth(request.name, *firstWidth));
  input.complex = request.complex;
  input.dataType = dtype;
  // Warnings and names are copied out while the reader is still here; further down it is moved
  // into the source.
  input.warnings = reader->warnings();
  input.names = {reader->dataNames(), reader->timeName()};
  // A regular file is parsed ahead, in pieces on several threads (wide
  // steps on one of its own); standard input, a pipe or a terminal is read
  // only as the steps need it, so that an interrupt ends a read that waits
  // for more.
  const std::optional<uint64_t> fileBytes = regularFileSize(request.path);
  // A step is measured in doubles, so a complex input of width 500 counts as 1000 parts.
  const size_t stepParts = *firstWidth * (request.complex ? 2 : 1);
  if (fileBytes && stepParts < ParallelTableSource::WIDEST_STEP_PARTS)
    input.source = std::make_unique<ParallelTableSource>(
        std::move(reader), ParallelTableSource::workersFor(fileBytes), fileBytes);
  else if (fileBytes)
    input.source = std::make_unique<PrefetchSource>(std::move(reader));
  else
    input.source = std::move(reader);
  return input;
}

// The reset file of plain text, one value per line, read by the table
// reader as plain values.
class TextResetSource : public ResetSource {
 public:
  TextResetSource(std::istream& in, const std::string& name, int32_t dtype)
      : name_(name), reader_(in, name, ElementFormat{false, dtype}, 1, TextLayout{}) {
    reader_.readAsValues();
  }
  // Values come in file order whatever step says, which serves only the message, so the caller has
  // to ask once per step and in sequence. The message names the line after the last one read,
  // where the missing value would stand.
  double next(long step) override {
    if (!reader_.next(value_))
      throw InputError(name_ + ":" + std::to_string(reader_.lineNumber() + 1) +
                       ": expected a reset value for step " + std::to_string(step) +
                       ", found the end of the file");
    return value_[0];
  }

 private:
  std::string name_;
  TableReader reader_;
  std::vector<double> value_;
};

ResetInput openTextReset(const ResetRequest& request) {
  const int32_t dtype = request.resetType.value_or(DTYPE_DOUBLE);
  return {std::make_unique<TextResetSource>(*request.in, request.name, dtype), dtype};
}

ResetInput openNpyReset(const ResetRequest& request) {
  auto source = std::make_unique<NpyResetSource>(*request.in, request.name);
  // The type is set before any value is handed out, because next() checks each value against it.
  const int32_t dtype = request.resetType.value_or(source->naturalType());
  source->setType(dtype);
  return {std::move(source), dtype};
}

}  // namespace

// Built at the first call and kept until the program ends, so the references and pointers that the
// lookups return stay valid. One entry must have a null extension, since inputFormatOf falls back
// on it.
const std::vector<InputFormat>& inputFormats() {
  static const std::vector<InputFormat> formats = {
      {"text", nullptr, openTextData, openTextReset},
      {"npy", ".npy", openNpyData, openNpyReset},
  };
  return formats;
}

std::string inputFormatNames() {
  return formatNames(inputFormats());
}

const InputFormat* inputFormatNamed(const std::string& name) {
  return formatNamed(inputFormats(), name);
}

const InputFormat& inputFormatOf(const std::string& path) {
  const InputFormat* fallback = nullptr;
  for (const InputFormat& format : inputFormats()) {
    // The fallback is only remembered here, not returned, because it stands before entries whose
    // extension may still match: "a.npy" passes the text entry and reaches npy, while "a.csv" and
    // "-" end up with text.
    if (format.extension == nullptr)
      fallback = &format;
    else if (hasExtension(path, format.extension))
      return format;
  }
  return *fallback;
}

std::string inputOfFormat(const InputFormat& format) {
  return std::string("a ") + (format.extension != nullptr ? format.extension : format.name) +
         " input";
}

void checkFormatReads(const InputFormat& format, const std::string& option,
                      const std::vector<std::string>& formats) {
  if (formats.empty()) return;
  for (const std::string& name : formats)
    if (name == format.name) return;
  throw UsageError(option + " does not apply to " + inputOfFormat(format));
}

DataInput openDataInput(const DataRequest& request, const std::optional<std::string>& format) {
  // A name that no entry has gives null, and the path then decides as if no format had been given.
  const InputFormat* named = format ? inputFormatNamed(*format) : nullptr;
  return (named != nullptr ? *named : inputFormatOf(request.path)).openData(request);
}

ResetInput openResetInput(const ResetRequest& request) {
  return inputFormatOf(request.path).openReset(request);
}

}  // namespace plenvask::sim
