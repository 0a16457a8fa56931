// The fuzz input reader every fuzz target draws its choices from, and the
// bit conversions of doubles that the targets and the fuzz arrays share.
#ifndef MELQUARVENT_TESTS_SUPPORT_FUZZ_INPUT_H
#define MELQUARVENT_TESTS_SUPPORT_FUZZ_INPUT_H

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace fuzzsupport {

inline uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double doubleFromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Draws the target's choices from the fuzz input, front to back; an input
// that runs out gives zeros. Biased toward the values where rules turn.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t remaining() const { return size_ - used_; }
  bool empty() const { return remaining() == 0; }
  uint8_t byte() { return used_ < size_ ? data_[used_++] : 0; }
  bool flag() { return (byte() & 1) != 0; }
  template <class T>
  T integral() {
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value = static_cast<U>(value | (U{byte()} << (8 * i)));
    return static_cast<T>(value);
  }
  // A value in [low, high], both included.
  template <class T>
  T range(T low, T high) {
    using U = std::make_unsigned_t<T>;
    const U span = static_cast<U>(static_cast<U>(high) - static_cast<U>(low));
    U raw = span <= 0xFF ? U{byte()} : span <= 0xFFFF ? U{integral<uint16_t>()} : integral<U>();
    if (span != std::numeric_limits<U>::max()) raw = static_cast<U>(raw % (span + 1));
    return static_cast<T>(static_cast<U>(static_cast<U>(low) + raw));
  }
  uint64_t bits64() { return integral<uint64_t>(); }
  // Up to maxLength bytes; a byte 0 ends the text early.
  std::string text(size_t maxLength) {
    std::string result;
    while (result.size() < maxLength && !empty()) {
      const char c = static_cast<char>(byte());
      if (c == '\0') break;
      result.push_back(c);
    }
    return result;
  }
  std::string rest() {
    std::string result(reinterpret_cast<const char*>(data_ + used_), remaining());
    used_ = size_;
    return result;
  }
  template <class T, size_t N>
  T pick(const T (&choices)[N]) {
    return choices[range<size_t>(0, N - 1)];
  }

  // Mostly the boundary values of a signed 32-bit count, else anything.
  int32_t edgyInt32() {
    static const int32_t EDGES[] = {0,
                                    1,
                                    2,
                                    3,
                                    -1,
                                    -2,
                                    4,
                                    5,
                                    7,
                                    8,
                                    64,
                                    255,
                                    256,
                                    65535,
                                    65536,
                                    std::numeric_limits<int32_t>::max(),
                                    std::numeric_limits<int32_t>::min()};
    if (flag()) return pick(EDGES);
    return integral<int32_t>();
  }

  // A double with a bias toward the special ones: zeros, subnormals, the
  // extremes, infinities, NaNs; else small integers or any bit pattern.
  double edgyDouble() {
    static const double SPECIAL[] = {0.0,
                                     -0.0,
                                     1.0,
                                     -1.0,
                                     0.5,
                                     2.0,
                                     0.1,
                                     1e8 + 0.1,
                                     std::numeric_limits<double>::denorm_min(),
                                     -std::numeric_limits<double>::denorm_min(),
                                     std::numeric_limits<double>::min(),
                                     std::numeric_limits<double>::max(),
                                     -std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(),
                                     1e154,
                                     1e-160,
                                     4294967295.0,
                                     2147483648.0};
    switch (range<int>(0, 2)) {
      case 0:
        return pick(SPECIAL);
      case 1:
        return static_cast<double>(range<int32_t>(-8, 8));
      default:
        return doubleFromBits(bits64());
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t used_ = 0;
};

}  // namespace fuzzsupport

#endif  // MELQUARVENT_TESTS_SUPPORT_FUZZ_INPUT_H
