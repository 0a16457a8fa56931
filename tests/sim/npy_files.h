// .npy files built byte by byte for the tests, independently of the
// program's own writer.
#ifndef PLENVASK_TESTS_SIM_NPY_FILES_H
#define PLENVASK_TESTS_SIM_NPY_FILES_H

#include <cstring>
#include <string>
#include <vector>

namespace plenvask::test {

// A .npy file of the given version whose header is text as it stands,
// followed by data.
inline std::string npyFileOfHeader(int version, const std::string& text, const std::string& data) {
  const size_t lengthBytes = version == 1 ? 2 : 4;
  std::string file = "\x93NUMPY";
  file += static_cast<char>(version);
  file += '\0';
  for (size_t i = 0; i < lengthBytes; ++i)
    file += static_cast<char>((text.size() >> (8 * i)) & 0xff);
  return file + text + data;
}

// A .npy file of the given version with a header dict of descr, order and
// shape (a Python tuple literal), padded as NumPy pads it, followed by data.
inline std::string npyFile(int version, const std::string& descr, bool fortran,
                           const std::string& shape, const std::string& data) {
  std::string dict = "{'descr': '" + descr + "', 'fortran_order': " + (fortran ? "True" : "False") +
                     ", 'shape': " + shape + ", }";
  const size_t fixed = 8 + (version == 1 ? 2 : 4);
  while ((fixed + dict.size() + 1) % 64 != 0) dict += ' ';
  return npyFileOfHeader(version, dict + '\n', data);
}

// The bytes of values, in little-endian order or, with big, reversed.
template <class T>
std::string bytesOf(const std::vector<T>& values, bool big = false) {
  std::string bytes;
  for (T value : values) {
    char element[sizeof(T)];
    std::memcpy(element, &value, sizeof(T));
    if (big)
      for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(element[i], element[sizeof(T) - 1 - i]);
    bytes.append(element, sizeof(T));
  }
  return bytes;
}

}  // namespace plenvask::test

#endif  // PLENVASK_TESTS_SIM_NPY_FILES_H
