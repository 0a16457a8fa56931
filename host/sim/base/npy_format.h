// The NumPy array file format: the header of a .npy file read and written,
// and its elements decoded to doubles.
#ifndef PLENVASK_SIM_BASE_NPY_FORMAT_H
#define PLENVASK_SIM_BASE_NPY_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace plenvask::sim {

// What a .npy header says about the array that follows it.
struct NpyHeader {
  std::string descr;            // the type as written, e.g. "<f8"
  char kind = 'f';              // 'f' floating, 'c' complex, 'i' signed, 'u' unsigned, 'b' boolean
  size_t itemSize = 8;          // bytes per element (both parts for complex)
  bool swapBytes = false;       // the data's byte order differs from this machine's
  bool fortranOrder = false;    // elements stored column-major
  std::vector<uint64_t> shape;  // the array's shape; empty for a 0-d array
  size_t headerBytes = 0;       // bytes before the data
  uint64_t elementCount() const;
  // Bytes of the data: the elements times their size; readNpyHeader refuses
  // a shape whose count does not fit.
  uint64_t dataBytes() const { return elementCount() * itemSize; }
};

// Reads and checks the magic string, version (1, 2 or 3) and header dict of
// in; throws InputError naming name and what was found.
NpyHeader readNpyHeader(std::istream& in, const std::string& name);

// Element index of data (laid out as header says) as a double; complex
// elements give their real part at 2 * index and imaginary part at
// 2 * index + 1 of the part index.
double npyPart(const unsigned char* data, size_t partIndex, const NpyHeader& header);
// Parts per element: 2 for complex, else 1.
size_t npyPartsPerElement(const NpyHeader& header);
// Element index of a signed integer array ('i'), or of an unsigned or
// boolean one ('u', 'b'), exactly.
int64_t npySigned(const unsigned char* data, size_t index, const NpyHeader& header);
uint64_t npyUnsigned(const unsigned char* data, size_t index, const NpyHeader& header);

// A version 1 header for a C-order array of the given type (e.g. "<f8") and
// shape, padded with spaces to at least minBytes and to a multiple of 64.
std::string npyHeaderText(const std::string& descr, const std::vector<uint64_t>& shape,
                          size_t minBytes = 0);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_NPY_FORMAT_H
