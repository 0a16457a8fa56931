// Values quoted byte by byte.
#include "sim/base/quoted_value.h"

namespace plenvask::sim {

namespace {

// Turns arbitrary bytes into printable ASCII, one byte at a time, for both functions below.
void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char HEX[] = "0123456789abcdef";
  if (byte == '\0') {
    out += "\\0";
  } else if (byte == '\\') {
    // Doubled so that a backslash in the value cannot be mistaken for the start of an escape.
    out += "\\\\";
  } else if (byte < 0x20 || byte > 0x7e) {
    out += "\\x";
    out += HEX[byte >> 4];
    out += HEX[byte & 0xf];
  } else {
    out += static_cast<char>(byte);
  }
}

}  // namespace

std::string quotedValue(std::string_view text) {
  // Counts bytes before escaping, so 40 control bytes can still fill 160 characters.
  const bool cut = text.size() > QUOTED_VALUE_LIMIT;
  const std::string_view shown = cut ? text.substr(0, QUOTED_VALUE_LIMIT) : text;
  std::string out = "'";
  for (const char c : shown) appendEscaped(out, static_cast<unsigned char>(c));
  out += cut ? "'..." : "'";
  return out;
}

std::string escapedText(std::string_view text) {
  std::string out;
  for (const char c : text) appendEscaped(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace plenvask::sim
