// .npy headers: the magic string, the version's length field and the Python
// dict literal with descr, fortran_order and shape; elements decoded in
// either byte order.
#include "sim/base/npy_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include "sim/base/errors.h"
#include "sim/base/quoted_value.h"

namespace plenvask::sim {

namespace {

// Parses and writes .npy headers and turns raw element bytes into numbers. readNpyHeader takes the
// fixed lead bytes, a length and that much text from the stream; readDict walks the text with a
// DictText cursor and ends in readDescr, which sets the kind, item size and swap flag. Those
// fields then steer the element readers, which work on a plain byte pointer and keep no state, so
// they need a filled header and an index inside the data. A header that cannot be accepted ends in
// InputError. npyHeaderText goes the other way and writes version 1 only.
constexpr char MAGIC[] = "\x93NUMPY";
constexpr size_t MAGIC_BYTES = 6;
constexpr size_t HEADER_ALIGNMENT = 64;
constexpr bool LITTLE_ENDIAN_HOST = std::endian::native == std::endian::little;

// A cursor over the header dict, reading the few Python literals it holds
// as Python reads them: blanks, line ends and comments between them.
struct DictText {
  std::string_view text;
  bool longSuffix = false;  // sizes may end in L (versions 1 and 2)
  // Index of the next unread character. It never passes text.size(), which substr in boolean()
  // relies on, as substr throws beyond the end.
  size_t at = 0;

  void skipSpace() {
    while (at < text.size()) {
      const char c = text[at];
      if (c == '#')
        while (at < text.size() && text[at] != '\n') ++at;
      else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')
        ++at;
      else
        return;
    }
  }
  // Consumes c only on a match, so callers can probe for one character and then another; blanks
  // before it are skipped either way.
  bool take(char c) {
    skipSpace();
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  }
  std::optional<std::string> quoted() {
    skipSpace();
    if (at >= text.size() || (text[at] != '\'' && text[at] != '"')) return std::nullopt;
    const char quote = text[at++];
    // The closing quote must be the same character as the opening one. A backslash is an ordinary
    // character here, so escapes are not interpreted.
    const size_t end = text.find(quote, at);
    if (end == std::string_view::npos) return std::nullopt;
    std::string value(text.substr(at, end - at));
    at = end + 1;
    return value;
  }
  std::optional<bool> boolean() {
    skipSpace();
    for (const auto& [word, value] : {std::pair{"True", true}, std::pair{"False", false}}) {
      const size_t length = std::strlen(word);
      if (text.substr(at, length) == word) {
        at += length;
        return value;
      }
    }
    return std::nullopt;
  }
  // A decimal integer literal: no leading zeros but in 0 itself.
  std::optional<uint64_t> count() {
    skipSpace();
    uint64_t value = 0;
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      const uint64_t digit = static_cast<uint64_t>(text[at++] - '0');
      // Tests before multiplying, so value cannot wrap: 18446744073709551615 is still read, while
      // a last digit of 6 gives nullopt.
      if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
    // Refuses an empty run of digits and forms such as 007; a run of zeros alone passes as 0.
    if (at == start || (text[start] == '0' && value != 0)) return std::nullopt;
    if (longSuffix && at < text.size() && text[at] == 'L') ++at;
    return value;
  }
  // (), (S,), (S, N) or (S, N,); (S) is the number S, which sets lone.
  std::optional<std::vector<uint64_t>> tuple(bool& lone) {
    if (!take('(')) return std::nullopt;
    std::vector<uint64_t> shape;
    if (take(')')) return shape;
    while (true) {
      const std::optional<uint64_t> size = count();
      if (!size) return std::nullopt;
      shape.push_back(*size);
      const bool comma = take(',');
      // The comma is remembered because it alone tells (3,) from (3). A closing parenthesis is
      // accepted with or without one before it, so (3, 4) and (3, 4,) give the same shape.
      if (take(')')) {
        lone = shape.size() == 1 && !comma;
        if (lone) return std::nullopt;
        return shape;
      }
      if (!comma) return std::nullopt;
    }
  }
};

[[noreturn]] void malformed(const std::string& name, const std::string& what) {
  throw InputError(name + ": not a valid .npy file: " + what);
}

// Checks the type string and fills kind, item size and byte order.
void readDescr(NpyHeader& header, const std::string& name) {
  const std::string& descr = header.descr;
  size_t size = 0;
  // strchr also matches the terminating NUL of its list; readDict has already refused text with a
  // NUL byte, so only the listed characters pass.
  const bool known = descr.size() >= 3 && std::strchr("<>|=", descr[0]) != nullptr &&
                     std::strchr("fciub", descr[1]) != nullptr;
  // Stops once size reaches 64, so a long run of digits cannot overflow it. For "<c16" size goes
  // 1, then 16; a non-digit puts it back to 0, which is refused below.
  if (known)
    for (size_t i = 2; i < descr.size() && size < 64; ++i) {
      if (descr[i] < '0' || descr[i] > '9') {
        size = 0;
        break;
      }
      size = size * 10 + static_cast<size_t>(descr[i] - '0');
    }
  if (!known || size == 0)
    throw InputError(name + ": unsupported .npy data type '" + descr +
                     "' (structured, object, string and date types are not signals)");
  header.kind = descr[1];
  header.itemSize = size;
  const bool big = descr[0] == '>';
  const bool little = descr[0] == '<' || (descr[0] == '=' && LITTLE_ENDIAN_HOST);
  // Single bytes have no order to swap. '|' sets neither flag, and '=' never leads to a swap on
  // either kind of host; '>' does on a little-endian one.
  header.swapBytes = size > 1 && (LITTLE_ENDIAN_HOST ? big : little);
}

void readDict(NpyHeader& header, std::string_view text, int version, const std::string& name) {
  if (text.find('\0') != std::string_view::npos) malformed(name, "the header holds a NUL byte");
  DictText dict{text, version < 3};
  bool descr = false, order = false, shape = false;
  if (!dict.take('{')) malformed(name, "the header is not a dict");
  // Testing for the brace at the top lets a trailing comma end the dict. A repeated key overwrites
  // the earlier value, as in a Python dict.
  while (!dict.take('}')) {
    const std::optional<std::string> key = dict.quoted();
    if (!key || !dict.take(':')) malformed(name, "the header dict cannot be read");
    if (*key == "descr") {
      const std::optional<std::string> value = dict.quoted();
      // A structured type is written as a list, not a string, so quoted() finds no quote and the
      // message can say so.
      if (!value) throw InputError(name + ": unsupported .npy data type (a structured array)");
      header.descr = *value;
      descr = true;
    } else if (*key == "fortran_order") {
      const std::optional<bool> value = dict.boolean();
      if (!value) malformed(name, "fortran_order is not True or False");
      header.fortranOrder = *value;
      order = true;
    } else if (*key == "shape") {
      bool lone = false;
      std::optional<std::vector<uint64_t>> value = dict.tuple(lone);
      // Must come before the test of value: tuple() returns nullopt for a lone number too, and the
      // general message would hide the cause.
      if (lone) malformed(name, "shape is a number in parentheses; a tuple of one size is (S,)");
      if (!value) malformed(name, "shape is not a tuple of sizes");
      header.shape = std::move(*value);
      shape = true;
    } else {
      malformed(name, "unknown header key '" + *key + "'");
    }
    if (dict.take(',')) continue;
    if (dict.take('}')) break;
    malformed(name, "the header dict cannot be read");
  }
  dict.skipSpace();
  if (dict.at < text.size()) {
    // skipSpace stopped at a character that is neither blank nor comment, so rest starts with one
    // and the trimming loop ends before rest is empty.
    std::string_view rest = text.substr(dict.at);
    while (rest.back() == ' ' || rest.back() == '\n') rest.remove_suffix(1);
    malformed(name, "the header dict is followed by " + quotedValue(rest));
  }
  if (!descr || !order || !shape) malformed(name, "the header lacks descr, fortran_order or shape");
  readDescr(header, name);
}

uint64_t readLittleEndian(const unsigned char* bytes, size_t count) {
  uint64_t value = 0;
  // Goes from the last byte to the first, whatever the host's order: 0x76 0x00 gives 118.
  // Decrementing inside the test keeps the unsigned index from wrapping at 0.
  for (size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

// The element's bytes in this machine's order.
template <class T>
T loadSwapped(const unsigned char* data, size_t offset, bool swap) {
  // Goes through a byte buffer because data + offset need not be aligned for T, and so that no T
  // is formed before its bytes are in order.
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, data + offset, sizeof(T));
  if (swap)
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// A half-precision value, widened exactly.
double halfToDouble(uint16_t bits) {
  const int exponent = (bits >> 10) & 0x1f;
  const double mantissa = bits & 0x3ff;
  const double sign = (bits & 0x8000) != 0 ? -1.0 : 1.0;
  if (exponent == 0x1f)
    return mantissa != 0 ? std::numeric_limits<double>::quiet_NaN()
                         : sign * std::numeric_limits<double>::infinity();
  // Subnormals and zero have no implied leading bit: 0x0001 is 2^-24. Multiplying by sign keeps
  // negative zero.
  if (exponent == 0) return sign * std::ldexp(mantissa, -24);
  // 1024 is the implied leading bit: 0x3c00 has exponent 15 and mantissa 0, so 1024 * 2^-10 = 1.
  return sign * std::ldexp(1024.0 + mantissa, exponent - 25);
}

// The header's text, read in pieces so that a length beyond the file costs
// no more memory than the file.
std::string readHeaderText(std::istream& in, size_t length, const std::string& name) {
  constexpr size_t PIECE = size_t{1} << 16;
  std::string text;
  while (text.size() < length) {
    const size_t at = text.size();
    // A length of 100000 is read as 65536 and then 34464 bytes; a short read throws before the
    // next piece is allocated.
    text.resize(at + std::min(PIECE, length - at));
    if (!in.read(text.data() + at, static_cast<std::streamsize>(text.size() - at)))
      malformed(name, "the header is truncated");
  }
  return text;
}

}  // namespace

uint64_t NpyHeader::elementCount() const {
  // Starting at 1 gives a 0-d array its single element; any size of 0 makes the count 0.
  uint64_t count = 1;
  for (uint64_t size : shape) count *= size;
  return count;
}

NpyHeader readNpyHeader(std::istream& in, const std::string& name) {
  unsigned char lead[MAGIC_BYTES + 2];
  if (!in.read(reinterpret_cast<char*>(lead), sizeof lead) ||
      std::memcmp(lead, MAGIC, MAGIC_BYTES) != 0)
    malformed(name, "it does not start with the .npy magic string");
  const int major = lead[MAGIC_BYTES];
  if (major < 1 || major > 3)
    malformed(name, "format version " + std::to_string(major) + " (1, 2 and 3 are read)");
  // Version 1 stores the length in two bytes, versions 2 and 3 in four.
  const size_t lengthBytes = major == 1 ? 2 : 4;
  unsigned char lengthField[4];
  if (!in.read(reinterpret_cast<char*>(lengthField), static_cast<std::streamsize>(lengthBytes)))
    malformed(name, "the header is truncated");
  const size_t length = readLittleEndian(lengthField, lengthBytes);
  if (length > (1u << 24))
    malformed(name, "the header claims " + std::to_string(length) + " bytes");
  const std::string text = readHeaderText(in, length, name);
  NpyHeader header;
  // Equals the bytes consumed so far, so the stream now stands at the first data byte.
  header.headerBytes = sizeof lead + lengthBytes + length;
  readDict(header, text, major, name);
  // Starts from the item size, so the limit of 2^62 applies to bytes and dataBytes() cannot wrap.
  // With 8-byte items a size of 2^59 passes and 2^59 + 1 is refused. After a size of 0 the count
  // stays 0 and later sizes pass.
  uint64_t count = header.itemSize;
  for (uint64_t size : header.shape)
    if (size != 0 && count > (uint64_t{1} << 62) / size)
      malformed(name, "the shape is too large for any file");
    else
      count *= size;
  return header;
}

size_t npyPartsPerElement(const NpyHeader& header) {
  return header.kind == 'c' ? 2 : 1;
}

double npyPart(const unsigned char* data, size_t partIndex, const NpyHeader& header) {
  const size_t partSize = header.itemSize / npyPartsPerElement(header);
  // For "<c16" part 3 starts at byte 24, the imaginary part of element 1. Bytes are swapped within
  // a part, never across the pair.
  const size_t offset = partIndex * partSize;
  const bool swap = header.swapBytes;
  switch (header.kind) {
    case 'f':
    case 'c':
      if (partSize == 8) return loadSwapped<double>(data, offset, swap);
      if (partSize == 4) return loadSwapped<float>(data, offset, swap);
      return halfToDouble(loadSwapped<uint16_t>(data, offset, swap));
    // Integers beyond 2^53 in magnitude may round in the double; npySigned and npyUnsigned return
    // them unrounded.
    case 'i':
      return static_cast<double>(npySigned(data, partIndex, header));
    default:  // 'u' and 'b'
      return static_cast<double>(npyUnsigned(data, partIndex, header));
  }
}

namespace {

// Element index of an integer array of 1, 2, 4 or 8 bytes, widened to Wide
// (int64_t or uint64_t) with its own signedness.
template <class Wide>
Wide npyInteger(const unsigned char* data, size_t index, const NpyHeader& header) {
  using Signed = std::is_signed<Wide>;
  const size_t size = header.itemSize, offset = index * size;
  const bool swap = header.swapBytes;
  // The narrow type has the signedness of Wide, so widening extends correctly: byte 0xff becomes
  // -1 for int64_t and 255 for uint64_t.
  if (size == 1)
    return loadSwapped<std::conditional_t<Signed::value, int8_t, uint8_t>>(data, offset, swap);
  if (size == 2)
    return loadSwapped<std::conditional_t<Signed::value, int16_t, uint16_t>>(data, offset, swap);
  if (size == 4)
    return loadSwapped<std::conditional_t<Signed::value, int32_t, uint32_t>>(data, offset, swap);
  return loadSwapped<Wide>(data, offset, swap);
}

}  // namespace

int64_t npySigned(const unsigned char* data, size_t index, const NpyHeader& header) {
  return npyInteger<int64_t>(data, index, header);
}

uint64_t npyUnsigned(const unsigned char* data, size_t index, const NpyHeader& header) {
  return npyInteger<uint64_t>(data, index, header);
}

std::string npyHeaderText(const std::string& descr, const std::vector<uint64_t>& shape,
                          size_t minBytes) {
  // Python's tuple literal: "()", "(S,)", "(S, N)".
  std::string shapeText = "(";
  for (size_t i = 0; i < shape.size(); ++i)
    shapeText += (i > 0 ? ", " : "") + std::to_string(shape[i]);
  shapeText += shape.size() == 1 ? ",)" : ")";
  std::string dict =
      "{'descr': '" + descr + "', 'fortran_order': False, 'shape': " + shapeText + ", }";
  const size_t fixed = MAGIC_BYTES + 2 + 2;
  size_t total = fixed + dict.size() + 1;
  if (total < minBytes) total = minBytes;
  // Rounds up to the next multiple of 64. For "<f8" and shape (100,) the dict has 59 characters,
  // so total is 10 + 59 + 1 = 70 and becomes 128.
  total = (total + HEADER_ALIGNMENT - 1) / HEADER_ALIGNMENT * HEADER_ALIGNMENT;
  // Only ever lengthens dict, since total already covers it. The newline takes the last byte, so
  // the padding stops one short of it.
  dict.resize(total - fixed - 1, ' ');
  dict += '\n';
  const size_t length = dict.size();
  std::string out(MAGIC, MAGIC_BYTES);
  out += '\x01';
  out += '\x00';
  // Low byte first, as readLittleEndian expects; the length of 118 from a 128-byte header is
  // written 0x76 0x00. Two bytes hold at most 65535.
  out += static_cast<char>(length & 0xff);
  out += static_cast<char>(length >> 8);
  return out + dict;
}

}  // namespace plenvask::sim
