// .npy inputs: every supported type, byte order, memory order and rank gives
// the same steps, and every unsupported or broken file is refused by name.
#include "sim/npy_source.h"

#include <gtest/gtest.h>

#include <sstream>

#include "npy_files.h"
#include "plenvask/host_constants.h"
#include "sim/sim_errors.h"

namespace {

using plenvask::sim::InputError;
using plenvask::sim::NpyDataSource;
using plenvask::sim::NpyResetSource;
using plenvask::test::bytesOf;
using plenvask::test::npyFile;

using Steps = std::vector<std::vector<double>>;

template <class Case>
std::string caseLabel(const testing::TestParamInfo<Case>& tested) {
  return tested.param.label;
}

Steps readAll(const std::string& file, bool single = false) {
  std::istringstream in(file);
  NpyDataSource source(in, "a.npy", single);
  Steps steps;
  std::vector<double> parts;
  while (source.next(parts)) steps.push_back(parts);
  return steps;
}

struct GoodCase {
  const char* label;
  std::string file;
  Steps steps;
};

class GoodNpy : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodNpy, GivesTheStepsInColumnMajorOrder) {
  EXPECT_EQ(readAll(GetParam().file), GetParam().steps);
}

// a = [[[1, 2, 3], [4, 5, 6]], [[7, 8, 9], [10, 11, 12]]]: two steps of 2 x 3,
// each taken column-major.
const Steps MATRIX_STEPS = {{1, 4, 2, 5, 3, 6}, {7, 10, 8, 11, 9, 12}};
const std::vector<double> MATRIX_C = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<double> MATRIX_F = {1, 7, 4, 10, 2, 8, 5, 11, 3, 9, 6, 12};

INSTANTIATE_TEST_SUITE_P(
    Files, GoodNpy,
    testing::Values(
        GoodCase{"float64Vector",
                 npyFile(1, "<f8", false, "(3,)", bytesOf<double>({1.5, -2, 0x1p-1074})),
                 {{1.5}, {-2}, {0x1p-1074}}},
        GoodCase{"float64BigEndianVersion2",
                 npyFile(2, ">f8", false, "(2,)",
                         bytesOf<double>({0x1.fffffffffffffp+1023, -0.0}, true)),
                 {{0x1.fffffffffffffp+1023}, {-0.0}}},
        GoodCase{"float32WidenedExactlyVersion3",
                 npyFile(3, "<f4", false, "(2,)", bytesOf<float>({0.1f, 0x1p-149f})),
                 {{0x1.99999ap-4}, {0x1p-149}}},
        GoodCase{"float32BigEndian",
                 npyFile(1, ">f4", false, "(1,)", bytesOf<float>({3.25f}, true)),
                 {{3.25}}},
        GoodCase{"widthTwo",
                 npyFile(1, "<f8", false, "(2, 2)", bytesOf<double>({1, 2, 3, 4})),
                 {{1, 2}, {3, 4}}},
        GoodCase{"widthTwoFortran",
                 npyFile(1, "<f8", true, "(2, 2)", bytesOf<double>({1, 3, 2, 4})),
                 {{1, 2}, {3, 4}}},
        GoodCase{"matrixCOrder", npyFile(1, "<f8", false, "(2, 2, 3)", bytesOf(MATRIX_C)),
                 MATRIX_STEPS},
        GoodCase{"matrixFortranOrder", npyFile(1, "<f8", true, "(2, 2, 3)", bytesOf(MATRIX_F)),
                 MATRIX_STEPS},
        GoodCase{"complex128Pairs",
                 npyFile(1, "<c16", false, "(1, 2)", bytesOf<double>({1, 2, 3, -4})),
                 {{1, 2, 3, -4}}},
        GoodCase{"complex64BigEndian",
                 npyFile(1, ">c8", false, "(1,)", bytesOf<float>({0.5f, -1.5f}, true)),
                 {{0.5, -1.5}}},
        GoodCase{"noSteps", npyFile(1, "<f8", false, "(0, 3)", ""), {}}),
    caseLabel<GoodCase>);

TEST(NpyDataSource, GivesTheShapeOfAStepAndTheStepCount) {
  std::istringstream in(npyFile(1, "<f8", false, "(2, 2, 3)", bytesOf(MATRIX_C)));
  NpyDataSource source(in, "a.npy", false);
  EXPECT_EQ(source.dims(), plenvask::kit::Dims::matrix(2, 3));
  EXPECT_EQ(source.totalSteps(), 2u);
  EXPECT_FALSE(source.complex());
}

TEST(NpyDataSource, SingleRoundsFloat64ValuesToSingle) {
  EXPECT_EQ(readAll(npyFile(1, "<f8", false, "(1,)", bytesOf<double>({0.1})), true),
            (Steps{{0x1.99999ap-4}}));
}

struct BadCase {
  const char* label;
  std::string file;
  std::string message;
};

class BadNpy : public testing::TestWithParam<BadCase> {};

TEST_P(BadNpy, IsRefusedWithTheFileAndWhatWasFound) {
  try {
    readAll(GetParam().file);
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.what(), GetParam().message);
  }
}

const std::string TWO_DOUBLES = bytesOf<double>({1, 2});

INSTANTIATE_TEST_SUITE_P(
    Files, BadNpy,
    testing::Values(
        BadCase{"notNpy", "1\n2\n",
                "a.npy: not a valid .npy file: it does not start with the .npy magic string"},
        BadCase{"version4", "\x93NUMPY\x04" + std::string(1, '\0') + "xx",
                "a.npy: not a valid .npy file: format version 4 (1, 2 and 3 are read)"},
        BadCase{"objectArray", npyFile(1, "|O", false, "(2,)", TWO_DOUBLES),
                "a.npy: unsupported .npy data type '|O' (structured, object, string and date types "
                "are not signals)"},
        BadCase{"integerData", npyFile(1, "<i4", false, "(2,)", TWO_DOUBLES),
                "a.npy: unsupported .npy data type '<i4' (a signal is float64, float32, complex128 "
                "or complex64)"},
        BadCase{"structured",
                "\x93NUMPY\x01" + std::string(1, '\0') + "\x3a" + std::string(1, '\0') +
                    "{'descr': [('a', '<f8')], 'fortran_order': False, 'shape': (1,), }\n",
                "a.npy: unsupported .npy data type (a structured array)"},
        BadCase{
            "truncatedData", npyFile(1, "<f8", false, "(3,)", TWO_DOUBLES),
            "a.npy: the data is truncated: shape (3,) of '<f8' needs 24 bytes, the file holds 16"},
        BadCase{"truncatedHeader", npyFile(1, "<f8", false, "(2,)", "").substr(0, 30),
                "a.npy: not a valid .npy file: the header is truncated"},
        BadCase{"shapeBeyondAnyFile",
                npyFile(1, "<f8", true, "(4294967296, 4294967296)", TWO_DOUBLES),
                "a.npy: not a valid .npy file: the shape is too large for any file"},
        BadCase{"fortranOrderClaimingMoreThanItHolds",
                npyFile(1, "<f8", true, "(1000000000, 2)", TWO_DOUBLES),
                "a.npy: the data is truncated: shape (1000000000, 2) of '<f8' needs 16000000000 "
                "bytes, the file holds 16"},
        BadCase{"shapeNotATuple", npyFile(1, "<f8", false, "[2]", TWO_DOUBLES),
                "a.npy: not a valid .npy file: shape is not a tuple of sizes"},
        BadCase{"fourDimensions", npyFile(1, "<f8", false, "(1, 1, 1, 2)", TWO_DOUBLES),
                "a.npy: the array has shape (1, 1, 1, 2); a signal is (steps,), (steps, width) or "
                "(steps, rows, columns)"},
        BadCase{"scalar", npyFile(1, "<f8", false, "()", TWO_DOUBLES),
                "a.npy: the array has shape (); a signal is (steps,), (steps, width) or (steps, "
                "rows, columns)"}),
    caseLabel<BadCase>);

TEST(NpyResetSource, TakesItsTypeFromTheArrayAndChecksValuesAgainstTheGivenType) {
  std::istringstream in(npyFile(1, "<i2", false, "(3,)", bytesOf<int16_t>({0, 300, -1})));
  NpyResetSource reset(in, "r.npy");
  EXPECT_EQ(reset.naturalType(), DTYPE_INT16);
  EXPECT_EQ(reset.next(2), 300.0);
  reset.setType(DTYPE_UINT8);
  EXPECT_EQ(reset.next(1), 0.0);
  EXPECT_THROW(
      {
        try {
          reset.next(2);
        } catch (const InputError& error) {
          EXPECT_STREQ(error.what(), "r.npy: element 1: 300 is not a uint8 value");
          throw;
        }
      },
      InputError);
  EXPECT_THROW(reset.next(4), InputError);
}

TEST(NpyResetSource, ReadsBooleanAndHalfPrecisionArrays) {
  std::istringstream booleans(npyFile(1, "|b1", false, "(2,)", std::string("\x00\x01", 2)));
  NpyResetSource flags(booleans, "r.npy");
  EXPECT_EQ(flags.naturalType(), DTYPE_BOOLEAN);
  EXPECT_EQ(flags.next(2), 1.0);
  // 0x3c00 is 1.0, 0xfc00 is -inf in half precision.
  std::istringstream halves(npyFile(1, "<f2", false, "(2,)", bytesOf<uint16_t>({0x3c00, 0xfc00})));
  NpyResetSource values(halves, "r.npy");
  EXPECT_EQ(values.naturalType(), DTYPE_SINGLE);
  EXPECT_EQ(values.next(1), 1.0);
  EXPECT_EQ(values.next(2), -std::numeric_limits<double>::infinity());
}

}  // namespace
