// The layout copy between C order and the ports' column-major order puts
// every element where the other order has it, with all its bits, for every
// element size and for shapes that fill no tile, a tile, or more.
#include "sim/base/layout_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using plenvask::sim::copyFromColumnMajor;
using plenvask::sim::CopyPath;
using plenvask::sim::copyToColumnMajor;
using plenvask::sim::transposeOn;

struct LayoutCase {
  const char* name;
  size_t rows, cols, bytes;
};

class LayoutCopy : public testing::TestWithParam<LayoutCase> {
 protected:
  // Element (k, j) in C order, each byte its own value: the low bytes of an
  // 8-byte element 0x7ff8... make a NaN with a payload.
  std::vector<unsigned char> cOrder() const {
    const LayoutCase& c = GetParam();
    std::vector<unsigned char> matrix(c.rows * c.cols * c.bytes);
    for (size_t e = 0; e < c.rows * c.cols; ++e)
      for (size_t b = 0; b < c.bytes; ++b)
        matrix[e * c.bytes + b] = static_cast<unsigned char>(b + 1 == c.bytes ? 0x7f : e * 7 + b);
    return matrix;
  }
};

TEST_P(LayoutCopy, PutsEachElementWhereColumnMajorOrderHasIt) {
  const LayoutCase& c = GetParam();
  const std::vector<unsigned char> from = cOrder();
  std::vector<unsigned char> port(from.size(), 0xee), back(from.size(), 0xee);
  copyToColumnMajor(from.data(), port.data(), c.rows, c.cols, c.bytes);
  for (size_t k = 0; k < c.rows; ++k)
    for (size_t j = 0; j < c.cols; ++j)
      ASSERT_EQ(std::memcmp(&port[(j * c.rows + k) * c.bytes], &from[(k * c.cols + j) * c.bytes],
                            c.bytes),
                0)
          << "element (" << k << ", " << j << ")";
  copyFromColumnMajor(port.data(), back.data(), c.rows, c.cols, c.bytes);
  EXPECT_EQ(back, from);
}

TEST_P(LayoutCopy, WithStridesOnEveryPathLeavesTheBytesBetweenRowsAndColumnsAlone) {
  const LayoutCase& c = GetParam();
  const std::vector<unsigned char> dense = cOrder();
  // Two spare elements after each row of from and each column of to.
  const size_t fromStride = c.cols + 2, toStride = c.rows + 2;
  std::vector<unsigned char> from(c.rows * fromStride * c.bytes, 0xaa);
  for (size_t k = 0; k < c.rows; ++k)
    std::memcpy(&from[k * fromStride * c.bytes], &dense[k * c.cols * c.bytes], c.cols * c.bytes);
  for (const CopyPath path : {CopyPath::base, CopyPath::wide}) {
    std::vector<unsigned char> to(c.cols * toStride * c.bytes, 0xee);
    if (!transposeOn(path, from.data(), fromStride, to.data(), toStride, c.rows, c.cols, c.bytes))
      continue;  // the processor has no such path
    for (size_t j = 0; j < c.cols; ++j)
      for (size_t k = 0; k < toStride; ++k)
        for (size_t b = 0; b < c.bytes; ++b) {
          const unsigned char expected = k < c.rows ? dense[(k * c.cols + j) * c.bytes + b] : 0xee;
          ASSERT_EQ(to[(j * toStride + k) * c.bytes + b], expected)
              << (path == CopyPath::base ? "base" : "wide") << " path, column " << j << " row "
              << k;
        }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LayoutCopy,
    testing::Values(LayoutCase{"OneElement", 1, 1, 8}, LayoutCase{"OneRowOfDoubles", 1, 7, 8},
                    LayoutCase{"OneColumnOfFloats", 9, 1, 4},
                    LayoutCase{"TwoByTwoDoubles", 2, 2, 8}, LayoutCase{"OddDoubles", 3, 5, 8},
                    LayoutCase{"TileOfDoubles", 16, 16, 8},
                    LayoutCase{"TilesAndEdgesOfDoubles", 35, 17, 8},
                    LayoutCase{"TilesAndEdgesOfFloats", 17, 38, 4},
                    LayoutCase{"ComplexDoubles", 18, 5, 16}, LayoutCase{"ComplexFloats", 6, 19, 8},
                    LayoutCase{"Int16", 20, 3, 2}, LayoutCase{"ThreeByteElements", 5, 18, 3},
                    LayoutCase{"WideTilesOfDoubles", 37, 22, 8},
                    LayoutCase{"WideTilesOfComplexDoubles", 35, 9, 16}),
    [](const testing::TestParamInfo<LayoutCase>& p) { return p.param.name; });

}  // namespace
