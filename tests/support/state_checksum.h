// The state file's checksum, the CRC-32 of zlib, written here apart from the
// reader's: the tests and the fuzz target make states as anyone can, the
// format being documented.
#ifndef MELQUARVENT_TESTS_SUPPORT_STATE_CHECKSUM_H
#define MELQUARVENT_TESTS_SUPPORT_STATE_CHECKSUM_H

#include <cstdint>
#include <string_view>

namespace testsupport {

inline uint32_t stateChecksum(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc ^= static_cast<uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0);
  }
  return ~crc;
}

}  // namespace testsupport

#endif  // MELQUARVENT_TESTS_SUPPORT_STATE_CHECKSUM_H
