// CSV fields escaped byte by byte, then quoted.
#include "sim/output/csv_field.h"

#include <cstdint>

#include "sim/base/quoted_value.h"

namespace plenvask::sim {

namespace {

// Printable ASCII but for the backslash, which is escaped so that a literal \x1b in the input
// cannot pass for an escaped byte. Commas and quotes count as plain here, as quoting deals with
// them later.
bool isPlain(unsigned char c) {
  return c >= 0x20 && c < 0x7f && c != '\\';
}

// The length of the valid UTF-8 sequence of two to four bytes at text[at]
// that encodes no C1 control character; 0 where there is none.
size_t utf8Length(std::string_view text, size_t at) {
  const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf)
    length = 2, code = lead & 0x1fu;
  else if (lead >= 0xe0 && lead <= 0xef)
    length = 3, code = lead & 0x0fu;
  else if (lead >= 0xf0 && lead <= 0xf4)
    length = 4, code = lead & 0x07u;
  else
    return 0;
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0u) != 0x80u) return 0;
    code = code << 6 | (byte(at + i) & 0x3fu);
  }
  static constexpr uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = code >= 0xd800 && code <= 0xdfff;
  // Overlong forms fall below the least code of their length: e0 80 af decodes to 0x2f, under
  // 0x800. The last test refuses C1 controls: c2 9b decodes to 0x9b.
  if (code < LEAST[length] || code > 0x10ffff || surrogate || code <= 0x9f) return 0;
  return length;
}

}  // namespace

void appendCsvField(std::string& line, std::string_view text) {
  std::string field;
  for (size_t at = 0; at < text.size();) {
    size_t plain = at;
    while (plain < text.size() && isPlain(static_cast<unsigned char>(text[plain]))) ++plain;
    field.append(text, at, plain - at);
    at = plain;
    if (at == text.size()) break;
    const size_t length = utf8Length(text, at);
    // A refused sequence gives up one byte only, so c3 followed by 'A' escapes c3 and keeps the
    // 'A'.
    field += length > 0 ? std::string(text.substr(at, length)) : escapedText(text.substr(at, 1));
    at += length > 0 ? length : 1;
  }
  // Line breaks are escaped by now, so they need no quoting.
  const bool quoted = field.find_first_of(",\"") != std::string::npos ||
                      (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quoted) {
    line += field;
    return;
  }
  line += '"';
  for (char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace plenvask::sim
