// The state file: a magic, the format's version and the body's length, then
// named fields, then the CRC-32 of everything before it. Every read is
// checked against the bytes there are.
#include "sim/state/state_file.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/state/whole_file.h"

namespace plenvask::sim {

// Turns a SavedState into one string of bytes and back. encodeState collects the fields through
// FieldWriter, then wraps the body in header and checksum. decodeState checks that wrapping from
// the outside in, magic, version, length and checksum, before FieldReader indexes the body, and
// then asks for each field by name with its kind and range. The field names and kinds in the two
// functions must agree, since a field that is looked up but absent or of another kind is an error.
// Numbers are copied as raw memory in both directions, which is why the byte order is pinned here.
static_assert(std::endian::native == std::endian::little,
              "the state file's numbers are written as the machine holds them: little-endian");

namespace {

constexpr std::string_view MAGIC = "PLVSTATE";
// Magic, version and body length make 20 bytes, so the body starts at offset 20. decodeState reads
// the version at 8 and the length at 12, offsets that must move with this layout.
constexpr size_t HEADER_BYTES = 8 + 4 + 8, TRAILER_BYTES = 4;
// A field: its name's length (u16) and name, its kind, its element count (u64), its elements.
enum class Kind : uint8_t { Integers = 'i', Reals = 'f', Text = 't', Bytes = 'b' };

// The common reflected CRC-32, with all bits set at the start and inverted at the end. Empty input
// gives 0, and the text 123456789 gives 0xCBF43926.
uint32_t crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Each entry is the remainder of one byte value, shifted out low bit first. For n = 128
      // seven shifts bring c to 1, and the eighth meets a set low bit, so t[128] is 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) crc = table[(crc ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// The type of the argument decides how many bytes go out, so callers cast to the exact width that
// the reader takes.
template <class T>
void put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// Appends fields one after another to a single body. Each method writes the head with the element
// count first and then that many elements. The single-value forms are arrays of one, so
// integer("steps", 7) takes 2 + 5 + 1 + 8 bytes of head and 8 of value, 24 in all.
class FieldWriter {
 public:
  void integers(const std::string& name, const std::vector<int64_t>& values) {
    head(name, Kind::Integers, values.size());
    for (int64_t value : values) put(body_, value);
  }
  void integer(const std::string& name, int64_t value) { integers(name, {value}); }
  void reals(const std::string& name, const std::vector<double>& values) {
    head(name, Kind::Reals, values.size());
    for (double value : values) put(body_, value);
  }
  void real(const std::string& name, double value) { reals(name, {value}); }
  void text(const std::string& name, const std::string& value) {
    head(name, Kind::Text, value.size());
    body_ += value;
  }
  void bytes(const std::string& name, const std::vector<std::byte>& value) {
    head(name, Kind::Bytes, value.size());
    body_.append(reinterpret_cast<const char*>(value.data()), value.size());
  }
  const std::string& body() const { return body_; }

 private:
  // The name's length must fit 16 bits. The order here is the order in which FieldReader's
  // constructor takes the head apart.
  void head(const std::string& name, Kind kind, size_t count) {
    put(body_, static_cast<uint16_t>(name.size()));
    body_ += name;
    put(body_, static_cast<uint8_t>(kind));
    put(body_, static_cast<uint64_t>(count));
  }
  std::string body_;
};

// Flattens a shape into width, number of dimensions, then the sizes: a 3 x 4 matrix becomes 12, 2,
// 3, 4. FieldReader::dims checks these words against each other on the way back.
std::vector<int64_t> dimsWords(const kit::Dims& dims) {
  std::vector<int64_t> words = {dims.width, dims.numDims};
  words.insert(words.end(), dims.dims.begin(), dims.dims.end());
  return words;
}

// The fields of a body, by name, each checked to lie within it.
class FieldReader {
 public:
  // Walks the body once and stores a view of each field's elements without copying them, so the
  // bytes behind body must outlive the reader. A name that occurs twice keeps its last field. An
  // empty body gives no fields, and the first lookup then fails.
  FieldReader(std::string_view body, std::string name) : name_(std::move(name)) {
    size_t at = 0;
    while (at < body.size()) {
      const uint16_t length = take<uint16_t>(body, at);
      // need checks the name's bytes but does not move at, hence the separate step after it.
      const std::string field(need(body, at, length), length);
      at += length;
      const auto kind = static_cast<Kind>(take<uint8_t>(body, at));
      const uint64_t count = take<uint64_t>(body, at);
      const size_t size = kind == Kind::Integers || kind == Kind::Reals ? 8 : 1;
      if (kind != Kind::Integers && kind != Kind::Reals && kind != Kind::Text &&
          kind != Kind::Bytes)
        fail("field '" + field + "' is of an unknown kind");
      // Dividing the remaining bytes avoids the overflow that count * size could have with a huge
      // count. With 20 bytes left and 8-byte elements, 20 / 8 = 2, so a count of 3 is refused. The
      // product below is then known to fit.
      if (count > (body.size() - at) / size) fail("field '" + field + "' runs past the end");
      fields_[field] = {kind, count, body.substr(at, count * size)};
      at += count * size;
    }
  }

  std::vector<int64_t> integers(const std::string& field) const {
    const std::string_view bytes = find(field, Kind::Integers);
    std::vector<int64_t> values(bytes.size() / 8);
    // The elements can start at any offset in the body, so they are copied out rather than read
    // through an int64_t pointer. The guard keeps null pointers of an empty field away from
    // memcpy.
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
    return values;
  }
  // Requires exactly one element, within low and high inclusive. decodeState relies on these
  // bounds when it narrows the result to int32_t.
  int64_t integer(const std::string& field, int64_t low, int64_t high) const {
    const std::vector<int64_t> values = integers(field);
    if (values.size() != 1 || values[0] < low || values[0] > high)
      fail("field '" + field + "' holds no value from " + std::to_string(low) + " to " +
           std::to_string(high));
    return values[0];
  }
  bool flag(const std::string& field) const { return integer(field, 0, 1) != 0; }
  std::vector<double> reals(const std::string& field) const {
    const std::string_view bytes = find(field, Kind::Reals);
    std::vector<double> values(bytes.size() / 8);
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
    return values;
  }
  double real(const std::string& field) const {
    const std::vector<double> values = reals(field);
    if (values.size() != 1) fail("field '" + field + "' holds no single value");
    return values[0];
  }
  std::string text(const std::string& field) const { return std::string(find(field, Kind::Text)); }
  bool has(const std::string& field) const { return fields_.count(field) > 0; }
  std::vector<std::byte> bytes(const std::string& field) const {
    const std::string_view bytes = find(field, Kind::Bytes);
    const auto* first = reinterpret_cast<const std::byte*>(bytes.data());
    return {first, first + bytes.size()};
  }
  // Rebuilds what dimsWords wrote, accepting one or two dimensions with sizes of at least 1.
  kit::Dims dims(const std::string& field) const {
    const std::vector<int64_t> words = integers(field);
    // The size test comes first so that words[1] exists, and the test for 1 or 2 comes before the
    // sum so that 2 + words[1] cannot overflow.
    const bool fits = words.size() >= 3 && (words[1] == 1 || words[1] == 2) &&
                      words.size() == static_cast<size_t>(2 + words[1]);
    if (!fits) fail("field '" + field + "' holds no shape");
    int64_t product = 1;
    for (size_t i = 2; i < words.size(); ++i) {
      if (words[i] < 1 || words[i] > INT32_MAX) fail("field '" + field + "' holds no shape");
      // At most two factors below 2^31 are multiplied, so the product stays below 2^62 and fits
      // int64_t.
      product *= words[i];
    }
    // Each size fits, their product need not: a shape no input can have.
    if (product > INT32_MAX)
      fail("field '" + field + "' holds " + std::to_string(words[2]) + " x " +
           std::to_string(words[3]) + " = " + std::to_string(product) +
           " elements, more than an input can have (2147483647)");
    // The stored width must equal the product: 12, 2, 3, 4 passes, while 12, 2, 3, 5 fails because
    // 15 is not 12.
    if (product != words[0]) fail("field '" + field + "' holds no shape");
    kit::Dims dims{static_cast<int32_t>(words[0]), static_cast<int32_t>(words[1]), {}};
    for (size_t i = 2; i < words.size(); ++i) dims.dims.push_back(static_cast<int32_t>(words[i]));
    return dims;
  }

  // Public because decodeState also reports its own findings through it. Being noreturn, it lets
  // find use the iterator after the checks without an else.
  [[noreturn]] void fail(const std::string& what) const {
    throw InputError(name_ + ": " + what + "; the state file is corrupted");
  }

 private:
  struct Field {
    Kind kind;
    uint64_t count;
    std::string_view bytes;
  };

  // Relies on at not exceeding body.size(), or the subtraction would wrap. This holds because at
  // moves on only after the bytes it passes have been checked.
  const char* need(std::string_view body, size_t at, size_t bytes) const {
    if (bytes > body.size() - at) fail("a field runs past the end");
    return body.data() + at;
  }
  template <class T>
  T take(std::string_view body, size_t& at) const {
    T value;
    std::memcpy(&value, need(body, at, sizeof(T)), sizeof(T));
    at += sizeof(T);
    return value;
  }
  // The view returned points into the caller's bytes. The public readers copy from it, so their
  // results do not depend on those bytes afterwards.
  std::string_view find(const std::string& field, Kind kind) const {
    const auto found = fields_.find(field);
    if (found == fields_.end()) fail("field '" + field + "' is missing");
    if (found->second.kind != kind) fail("field '" + field + "' is of another kind");
    return found->second.bytes;
  }

  std::string name_;
  std::map<std::string, Field> fields_;
};

// "versions 1 and 2": the versions a reader reads.
std::string versionsRead() {
  if (STATE_FILE_VERSION == 1) return "version 1";
  return std::string("versions 1 ") + (STATE_FILE_VERSION == 2 ? "and " : "to ") +
         std::to_string(STATE_FILE_VERSION);
}

// A complex element is a pair, so it takes twice the size: three complex elements of an 8-byte
// type need 3 * 16 = 48 bytes.
size_t elementBytes(int32_t dataType, bool complex) {
  return kit::dataTypeSize(dataType) * (complex ? 2 : 1);
}

}  // namespace

std::string encodeState(const SavedState& state) {
  FieldWriter fields;
  fields.text("block", state.blockName);
  fields.integer("block.recordVersion", state.recordVersion);
  fields.reals("params", state.params);
  fields.integers("data.dims", dimsWords(state.dataDims));
  fields.integer("data.frames", state.frames);
  fields.integer("data.complex", state.complex);
  fields.integer("data.type", state.dataType);
  fields.integer("reset", state.hasReset);
  fields.integer("reset.type", state.resetType);
  fields.integers("output.dims", dimsWords(state.outputDims));
  fields.integer("output.type", state.outputType);
  fields.real("sampleTime", state.sampleTime);
  fields.real("offset", state.offsetTime);
  fields.integer("steps", state.steps);
  // The count tells decodeState how many groups of work.0., work.1. and so on to look for.
  fields.integer("work", static_cast<int64_t>(state.work.size()));
  for (size_t k = 0; k < state.work.size(); ++k) {
    const SavedWorkVector& vector = state.work[k];
    const std::string prefix = "work." + std::to_string(k) + ".";
    fields.text(prefix + "name", vector.name);
    fields.integer(prefix + "width", vector.width);
    fields.integer(prefix + "type", vector.dataType);
    fields.integer(prefix + "complex", vector.complex);
    fields.bytes(prefix + "data", vector.data);
  }
  fields.integer("accuracyCheck", state.accuracyCheck);
  fields.reals("accuracyCheck.state", state.checkState);
  // Only a named input's: an unnamed one's file keeps version 1's fields.
  if (!state.names.columns.empty()) {
    fields.integer("columns", static_cast<int64_t>(state.names.columns.size()));
    for (size_t k = 0; k < state.names.columns.size(); ++k)
      fields.text("columns." + std::to_string(k), state.names.columns[k]);
  }
  if (!state.names.stamps.empty()) fields.text("timeColumn", state.names.stamps);

  std::string file(MAGIC);
  put(file, STATE_FILE_VERSION);
  put(file, static_cast<uint64_t>(fields.body().size()));
  file += fields.body();
  // The checksum is computed over header and body before put appends it, so it does not cover
  // itself.
  put(file, crc32(file));
  return file;
}

// The checks go from general to specific, so that a foreign file is called foreign and a later
// format is named by its version, before length or checksum are judged. Throws InputError at the
// first failure and returns no partial state.
SavedState decodeState(std::string_view bytes, const std::string& name) {
  if (bytes.size() < MAGIC.size() || bytes.substr(0, MAGIC.size()) != MAGIC)
    throw InputError(name + ": not a state file (it does not begin with " + std::string(MAGIC) +
                     ")");
  if (bytes.size() < HEADER_BYTES) throw InputError(name + ": the state file is cut short");
  uint32_t version = 0;
  uint64_t length = 0;
  std::memcpy(&version, bytes.data() + 8, 4);
  std::memcpy(&length, bytes.data() + 12, 8);
  if (version < 1 || version > STATE_FILE_VERSION)
    throw InputError(name + ": a state file of format version " + std::to_string(version) +
                     "; this program reads " + versionsRead());
  const size_t available = bytes.size() - HEADER_BYTES;
  // Compares by subtraction, because a length near the top of 64 bits would wrap if the header
  // size were added to it. In a file of 100 bytes 80 follow the header: a length of 76 leaves the
  // 4 for the checksum, while 77 leaves 3 and counts as cut short. The message guards its own sum
  // in the same way.
  if (length > available || available - length < TRAILER_BYTES)
    throw InputError(name + ": the state file is cut short (" + std::to_string(bytes.size()) +
                     " bytes where its header announces " +
                     std::to_string(length <= SIZE_MAX - HEADER_BYTES - TRAILER_BYTES
                                        ? HEADER_BYTES + length + TRAILER_BYTES
                                        : length) +
                     ")");
  // Cannot wrap, since the check above left at least the trailer's bytes.
  if (const size_t extra = available - length - TRAILER_BYTES; extra > 0)
    throw InputError(name + ": the state file has " + std::to_string(extra) +
                     (extra == 1 ? " byte" : " bytes") + " after its end");
  const size_t end = HEADER_BYTES + length;
  uint32_t stored = 0;
  std::memcpy(&stored, bytes.data() + end, 4);
  if (crc32(bytes.substr(0, end)) != stored)
    throw InputError(name + ": the state file is corrupted (its checksum does not match)");

  // A matching checksum shows that the bytes are as they were summed, not that the fields make
  // sense, so each one below is still checked for presence, kind and range.
  const FieldReader fields(bytes.substr(HEADER_BYTES, length), name);
  SavedState state;
  state.blockName = fields.text("block");
  state.recordVersion = static_cast<int32_t>(fields.integer("block.recordVersion", 0, INT32_MAX));
  state.params = fields.reals("params");
  state.dataDims = fields.dims("data.dims");
  state.frames = fields.flag("data.frames");
  state.complex = fields.flag("data.complex");
  // The ports' types are the host's.
  state.dataType = static_cast<int32_t>(fields.integer("data.type", 0, DTYPE_LAST));
  state.hasReset = fields.flag("reset");
  // Read even when there is no reset input, because encodeState writes it in either case.
  state.resetType = static_cast<int32_t>(fields.integer("reset.type", 0, DTYPE_LAST));
  state.outputDims = fields.dims("output.dims");
  state.outputType = static_cast<int32_t>(fields.integer("output.type", 0, INT32_MAX));
  state.sampleTime = fields.real("sampleTime");
  state.offsetTime = fields.real("offset");
  state.steps = fields.integer("steps", 0, INT64_MAX);
  // Zero is allowed. A count larger than the groups present ends at the first missing field.
  const int64_t count = fields.integer("work", 0, INT32_MAX);
  for (int64_t k = 0; k < count; ++k) {
    const std::string prefix = "work." + std::to_string(k) + ".";
    SavedWorkVector vector;
    vector.name = fields.text(prefix + "name");
    vector.width = static_cast<int32_t>(fields.integer(prefix + "width", 0, INT32_MAX));
    vector.dataType = static_cast<int32_t>(fields.integer(prefix + "type", 0, INT32_MAX));
    vector.complex = fields.flag(prefix + "complex");
    vector.data = fields.bytes(prefix + "data");
    // Ties the contents to the declared width and type, so that code using vector.data may rely on
    // its length.
    if (vector.data.size() !=
        static_cast<size_t>(vector.width) * elementBytes(vector.dataType, vector.complex))
      fields.fail("work vector " + std::to_string(k) + " holds " +
                  std::to_string(vector.data.size()) + " bytes, not its width's");
    state.work.push_back(std::move(vector));
  }
  state.accuracyCheck = fields.flag("accuracyCheck");
  state.checkState = fields.reals("accuracyCheck.state");
  // Presence decides here, not the version number, because a file of the current version also
  // lacks these fields when the input had no names. The count starts at 1 since an empty list is
  // not written.
  if (fields.has("columns")) {
    const int64_t columns = fields.integer("columns", 1, INT32_MAX);
    for (int64_t k = 0; k < columns; ++k)
      state.names.columns.push_back(fields.text("columns." + std::to_string(k)));
  }
  if (fields.has("timeColumn")) state.names.stamps = fields.text("timeColumn");
  return state;
}

// The whole encoding is built in memory before the file is touched.
void writeStateFile(const std::string& path, const SavedState& state) {
  replaceFileWhole(path, encodeState(state));
}

SavedState readStateFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path + ": cannot open the state file: " + std::strerror(errno));
  std::ostringstream bytes;
  // An empty file leaves the buffer empty, and decodeState then refuses it for its missing magic.
  bytes << in.rdbuf();
  if (in.bad()) throw InputError(path + ": cannot read the state file");
  // The view is into the stream's own buffer, which lives until the decoded state, holding its own
  // copies, is returned.
  return decodeState(bytes.view(), path);
}

}  // namespace plenvask::sim
