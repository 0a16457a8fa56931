// .npy inputs: the data array checked, read a chunk of steps at a time (all
// at once in Fortran order) and handed out step by step; the reset array read
// whole and each value checked against the reset type.
#include "sim/input/npy_source.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/layout_copy.h"
#include "sim/base/number_text.h"
#include "sim/base/reset_value.h"
#include "sim/input/csv_layout.h"

namespace plenvask::sim {

namespace {

// Reads .npy arrays and gives their steps as doubles or copies them unconverted into a port; reset
// arrays give one checked value per step. Construction reads the header, refuses unsuitable types
// and shapes, and checks the size before data is loaded. Data in C order then arrives in chunks as
// steps are asked for, whereas a Fortran-order array of several dimensions is loaded whole, since
// each step is scattered over the file. next and nextInto advance the same step counter, so a step
// taken by one is not seen by the other. Reset values stay in memory and may be asked for in any
// order.
constexpr size_t CHUNK_BYTES = size_t{1} << 20;

// Writes a shape as Python writes a tuple: "(5,)" for one dimension, "(5, 2)" for two and "()" for
// none.
std::string shapeText(const std::vector<uint64_t>& shape) {
  std::string text = "(";
  for (size_t i = 0; i < shape.size(); ++i) text += (i > 0 ? ", " : "") + std::to_string(shape[i]);
  return text + (shape.size() == 1 ? ",)" : ")");
}

[[noreturn]] void truncated(const NpyHeader& header, const std::string& name, uint64_t held) {
  throw InputError(name + ": the data is truncated: shape " + shapeText(header.shape) + " of '" +
                   header.descr + "' needs " + std::to_string(header.dataBytes()) +
                   " bytes, the file holds " + std::to_string(held));
}

// The bytes from the stream's position to its end, where the stream can
// tell (a regular file, a string); nullopt for a pipe or a terminal.
std::optional<uint64_t> bytesLeft(std::istream& in) {
  const std::streamoff start = in.tellg();
  if (start < 0 || !in.seekg(0, std::ios::end)) {
    // A refused seek leaves failbit set, and later reads of the data would fail with it.
    in.clear();
    return std::nullopt;
  }
  const std::streamoff end = in.tellg();
  // Back to the first data byte, where the reading of the array has to start.
  in.seekg(start);
  if (end < start) return std::nullopt;
  return static_cast<uint64_t>(end - start);
}

// Refuses, before anything is allocated for it, data that the rest of a
// stream of known size cannot hold.
void checkSize(std::istream& in, const NpyHeader& header, const std::string& name) {
  const std::optional<uint64_t> left = bytesLeft(in);
  if (left && *left < header.dataBytes()) truncated(header, name, *left);
}

// Reads bytes into data, which grows as they arrive, so that a header that
// claims more than a stream of unknown size holds costs no more memory than
// what arrives; false when the stream ends first.
bool readGrowing(std::istream& in, const std::string& name,
                 UninitialisedBuffer<unsigned char>& data, uint64_t bytes) {
  data.clear();
  while (data.size() < bytes) {
    const size_t at = data.size();
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(CHUNK_BYTES, bytes - at));
    data.resize(at + piece);
    in.read(reinterpret_cast<char*>(data.data() + at), static_cast<std::streamsize>(piece));
    if (static_cast<size_t>(in.gcount()) != piece) {
      // An istream catches what its buffer throws and sets badbit, unless its exception mask asks
      // for a rethrow, so a read error is told from the end of the data here.
      if (in.bad()) throw InputError("cannot read '" + name + "': read error");
      // Cut to the bytes that arrived, because the callers report size() as what the file holds.
      data.resize(at + static_cast<size_t>(in.gcount()));
      return false;
    }
  }
  return true;
}

// itemSize counts a whole element, so a complex one of 16 bytes is two doubles and one of 8 bytes
// is two floats.
bool isDataType(const NpyHeader& header) {
  return (header.kind == 'f' && (header.itemSize == 8 || header.itemSize == 4)) ||
         (header.kind == 'c' && (header.itemSize == 16 || header.itemSize == 8));
}

// The first dimension counts the steps and the rest shape one step: (100,) gives width 1, (100, 4)
// a vector of 4 and (100, 2, 3) a 2 by 3 matrix.
kit::Dims stepDims(const NpyHeader& header, const std::string& name) {
  const std::vector<uint64_t>& shape = header.shape;
  if (shape.empty() || shape.size() > 3)
    throw InputError(name + ": the array has shape " + shapeText(shape) +
                     "; a signal is (steps,), (steps, width) or (steps, rows, columns)");
  constexpr uint64_t LIMIT = std::numeric_limits<int32_t>::max();
  uint64_t width = 1;
  for (size_t i = 1; i < shape.size(); ++i) width *= shape[i];
  // The product of two large dimensions can wrap around in 64 bits and look small, so each is also
  // limited by itself; two factors up to 2147483647 cannot wrap. A width of 0 is refused, which
  // fillChunk relies on when it divides by the bytes of a step.
  if (width == 0 || width > LIMIT || (shape.size() == 3 && (shape[1] > LIMIT || shape[2] > LIMIT)))
    throw InputError(name + ": the array of shape " + shapeText(shape) +
                     " has no samples per step or too many");
  if (shape.size() == 3)
    return kit::Dims::matrix(static_cast<int32_t>(shape[1]), static_cast<int32_t>(shape[2]));
  return kit::Dims::vector(static_cast<int32_t>(width));
}

// 64-bit integers map to double and half floats to single. The default case stands for unsigned
// integers alone, as the constructor has refused other kinds with isResetType before it asks.
int32_t naturalResetType(const NpyHeader& header) {
  switch (header.kind) {
    case 'b':
      return DTYPE_BOOLEAN;
    case 'f':
      return header.itemSize == 8 ? DTYPE_DOUBLE : DTYPE_SINGLE;
    case 'i':
      return header.itemSize == 1   ? DTYPE_INT8
             : header.itemSize == 2 ? DTYPE_INT16
             : header.itemSize == 4 ? DTYPE_INT32
                                    : DTYPE_DOUBLE;
    default:
      return header.itemSize == 1   ? DTYPE_UINT8
             : header.itemSize == 2 ? DTYPE_UINT16
             : header.itemSize == 4 ? DTYPE_UINT32
                                    : DTYPE_DOUBLE;
  }
}

bool isResetType(const NpyHeader& header) {
  const size_t size = header.itemSize;
  if (header.kind == 'f') return size == 2 || size == 4 || size == 8;
  if (header.kind == 'b') return size == 1;
  return (header.kind == 'i' || header.kind == 'u') &&
         (size == 1 || size == 2 || size == 4 || size == 8);
}

}  // namespace

// A complex array makes the input complex even when the request is real, and a complex request
// widens a real array. complex_ is computed from header_, so header_ must be declared before it in
// the class.
NpyDataSource::NpyDataSource(std::istream& in, std::string name, ElementFormat format)
    : in_(in),
      name_(std::move(name)),
      single_(format.dataType == DTYPE_SINGLE),
      header_(readNpyHeader(in_, name_)),
      complex_(format.complex || header_.kind == 'c') {
  if (!isDataType(header_))
    throw InputError(name_ + ": unsupported .npy data type '" + header_.descr +
                     "' (a signal is float64, float32, complex128 or complex64)");
  dims_ = stepDims(header_, name_);
  // shape[0] exists only because stepDims has refused an empty shape.
  steps_ = header_.shape[0];
  // elements_ is what a step hands out and arrayElements_ what it occupies in the file; they
  // differ once selectColumns has run.
  elements_ = arrayElements_ = static_cast<size_t>(dims_.width);
  checkSize(in_, header_, name_);
  // With one dimension both orders store the same bytes, so such an array takes the chunked path.
  if (header_.fortranOrder && header_.shape.size() > 1) {
    if (!readGrowing(in_, name_, buffer_, header_.dataBytes()))
      truncated(header_, name_, buffer_.size());
    bufferSteps_ = steps_;
  }
}

void NpyDataSource::selectColumns(const std::vector<std::string>& columns) {
  if (header_.shape.size() != 2)
    throw UsageError("--columns needs a 2-D array (steps, columns); '" + name_ + "' has shape " +
                     shapeText(header_.shape));
  for (const std::string& column : columns) {
    size_t number = 0;
    const char* last = column.data() + column.size();
    const std::from_chars_result read = std::from_chars(column.data(), last, number);
    // The whole text must be a number: "3" passes, while "3a" stops short of the end and an empty
    // text gives an error code.
    if (read.ec != std::errc{} || read.ptr != last)
      throw UsageError("--columns: an array's columns have no names; give their numbers, found '" +
                       column + "'");
  }
  // Numbers become 0-based indices in the order given, so columns 3 and 1 give {2, 0} and the
  // port's first element comes from the array's third column.
  columns_ = resolveColumns(columns, {}, arrayElements_);
  elements_ = columns_.size();
  dims_ = kit::Dims::vector(static_cast<int32_t>(elements_));
}

void NpyDataSource::fillChunk() {
  const size_t stepBytes = arrayElements_ * header_.itemSize;
  // Whole steps only: at three doubles, 24 bytes, a chunk is 1048576 / 24 = 43690 steps. A step
  // larger than a chunk is still read, one at a time.
  const uint64_t chunk = std::max<uint64_t>(1, CHUNK_BYTES / stepBytes);
  bufferFirst_ = stepsDone_;
  bufferSteps_ = std::min(chunk, steps_ - stepsDone_);
  const bool whole = readGrowing(in_, name_, buffer_, bufferSteps_ * stepBytes);
  // Summed over all chunks so that a truncation is reported with the file's total. On a stream of
  // unknown size it shows only here, after earlier steps have been handed out.
  bytesRead_ += buffer_.size();
  if (!whole) truncated(header_, name_, bytesRead_);
}

void NpyDataSource::storeParts(const unsigned char* stepData, std::vector<double>& parts) const {
  const size_t perElement = npyPartsPerElement(header_);
  // A real array's values go to a complex input as x + 0i.
  const size_t stride = complex_ ? 2 : 1;
  parts.resize(elements_ * stride);
  const bool fortran = header_.fortranOrder && header_.shape.size() > 1;
  const bool vector = header_.shape.size() < 3;
  // When the step's bytes are already the doubles wanted, in the order wanted, they are copied in
  // one piece. Swapped bytes, rounding to single, a matrix's transposition, chosen columns or an
  // added imaginary part need the loop below.
  if (!fortran && vector && !header_.swapBytes && !single_ && header_.itemSize == 8 * perElement &&
      stride == perElement && columns_.empty())
    return void(std::memcpy(parts.data(), stepData, parts.size() * sizeof(double)));
  const size_t rows = header_.shape.size() == 3 ? static_cast<size_t>(header_.shape[1]) : 1;
  const size_t cols = arrayElements_ / rows;
  for (size_t e = 0; e < elements_; ++e) {
    // The port's element e is (k, j) column-major, j the array's column
    // taken; the array's C order holds a[s, k, j] at k * cols + j, its
    // Fortran order at a stride of steps per index.
    const size_t k = e % rows, j = columns_.empty() ? e / rows : columns_[e];
    // For steps of 2 by 3, element 3 is k = 1, j = 1: index 1 * 3 + 1 = 4 in C order, and 3 *
    // steps_ in Fortran order.
    const size_t index = fortran ? (k + rows * j) * static_cast<size_t>(steps_) : k * cols + j;
    for (size_t p = 0; p < perElement; ++p) {
      const double value = npyPart(stepData, index * perElement + p, header_);
      // Rounded to float and widened again, so that the double holds a value a single input
      // represents exactly.
      parts[e * stride + p] = single_ ? static_cast<double>(static_cast<float>(value)) : value;
    }
    if (stride > perElement) parts[e * stride + 1] = 0.0;
  }
}

// Gives the address of the next step's first element and counts the step as done; null at the end.
// The address holds until the next call, which may refill the buffer.
const unsigned char* NpyDataSource::nextStep() {
  if (stepsDone_ >= steps_) return nullptr;
  const bool fortran = header_.fortranOrder && header_.shape.size() > 1;
  if (!fortran && stepsDone_ >= bufferFirst_ + bufferSteps_) fillChunk();
  // In Fortran order consecutive steps lie one element apart, and storeParts adds the stride to
  // the step's other elements. In C order the offset counts from the chunk's first step.
  const size_t offset =
      fortran ? static_cast<size_t>(stepsDone_) * header_.itemSize
              : static_cast<size_t>(stepsDone_ - bufferFirst_) * arrayElements_ * header_.itemSize;
  ++stepsDone_;
  return buffer_.data() + offset;
}

bool NpyDataSource::next(std::vector<double>& parts) {
  const unsigned char* step = nextStep();
  if (step == nullptr) return false;
  storeParts(step, parts);
  return true;
}

bool NpyDataSource::writesInto(const PortSignal& port) const {
  const bool fortran = header_.fortranOrder && header_.shape.size() > 1;
  // A port of any other type gets 0 bytes, which matches no itemSize. A complex single port has 4
  // * 2 = 8, the size of a complex64 element; the test of kind keeps a float64 array, also 8
  // bytes, away from it.
  const size_t partBytes = port.dataType == DTYPE_DOUBLE   ? sizeof(double)
                           : port.dataType == DTYPE_SINGLE ? sizeof(float)
                                                           : 0;
  return !fortran && !header_.swapBytes && columns_.empty() && port.elements == elements_ &&
         port.complex == (header_.kind == 'c') &&
         partBytes * (port.complex ? 2 : 1) == header_.itemSize;
}

bool NpyDataSource::nextInto(const PortSignal& port) {
  const unsigned char* step = nextStep();
  if (step == nullptr) return false;
  const size_t rows = header_.shape.size() == 3 ? static_cast<size_t>(header_.shape[1]) : 1;
  // Bytes are moved without conversion, which is right only where writesInto(port) holds. No
  // columns are chosen then, so elements_ / rows is the array's own number of columns.
  copyToColumnMajor(step, port.data, rows, elements_ / rows, header_.itemSize);
  return true;
}

NpyResetSource::NpyResetSource(std::istream& in, std::string name) : name_(std::move(name)) {
  header_ = readNpyHeader(in, name_);
  if (!isResetType(header_))
    throw InputError(name_ + ": unsupported .npy data type '" + header_.descr +
                     "' for a reset input (an integer, boolean or floating type)");
  if (header_.shape.size() != 1)
    throw InputError(name_ + ": the reset array has shape " + shapeText(header_.shape) +
                     "; it must be 1-D, one value per step");
  checkSize(in, header_, name_);
  if (!readGrowing(in, name_, data_, header_.dataBytes())) truncated(header_, name_, data_.size());
  // Both start as the array's own type; setType may choose another before the first next().
  naturalType_ = dtype_ = naturalResetType(header_);
}

double NpyResetSource::next(long step) {
  const uint64_t count = header_.shape[0];
  // Steps count from 1 and the index from 0: step 1 is element 0. Testing for less than 1 first
  // keeps a negative step from becoming a huge unsigned number.
  if (step < 1 || static_cast<uint64_t>(step) > count)
    throw InputError(name_ + ": expected a reset value for step " + std::to_string(step) +
                     ", the array holds " + std::to_string(count));
  const size_t index = static_cast<size_t>(step - 1);
  std::optional<double> held;
  std::string text;  // the element exactly, for a refusal
  // Integers are kept as 64-bit integers up to the check, because a double would turn
  // 9007199254740993 into 9007199254740992 and hide the loss. Booleans take the unsigned branch.
  if (header_.kind == 'i') {
    const int64_t value = npySigned(data_.data(), index, header_);
    held = resetValueInType(value, dtype_);
    text = std::to_string(value);
  } else if (header_.kind == 'f') {
    const double value = npyPart(data_.data(), index, header_);
    held = resetValueInType(value, dtype_);
    text = formatDouble(value);
  } else {
    const uint64_t value = npyUnsigned(data_.data(), index, header_);
    held = resetValueInType(value, dtype_);
    text = std::to_string(value);
  }
  if (!held)
    throw InputError(name_ + ": element " + std::to_string(index) + ": " + text + " is not " +
                     dataTypeWithArticle(dtype_) + " value");
  return *held;
}

}  // namespace plenvask::sim
