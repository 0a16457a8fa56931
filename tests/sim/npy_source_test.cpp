// .npy inputs: every supported type, byte order, memory order and rank gives
// the same steps, and every unsupported or broken file is refused by name.
#include "sim/input/npy_source.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "npy_files.h"
#include "plenvask/host_constants.h"
#include "sim/base/errors.h"

namespace {

using plenvask::sim::ElementFormat;
using plenvask::sim::InputError;
using plenvask::sim::NpyDataSource;
using plenvask::sim::NpyResetSource;
using plenvask::test::bytesOf;
using plenvask::test::npyFile;
using plenvask::test::npyFileOfHeader;

using Steps = std::vector<std::vector<double>>;

// Builds .npy files in memory, reads them through NpyDataSource and NpyResetSource, and compares
// steps, reset values and error messages with exact expectations. The table-driven tests take case
// structs whose label becomes the test's name. Good and bad data files go through the same helper,
// readAll. The last part gives both readers headers that claim 2 GiB and bounds the memory they
// take, with allocation hooks under AddressSanitizer and with an address space limit in a child
// process otherwise.
template <class Case>
std::string caseLabel(const testing::TestParamInfo<Case>& tested) {
  return tested.param.label;
}

// An InputError from the constructor or from next passes through to the caller, so the tests of
// bad files need not know which of the two refuses a file. An array of no steps gives an empty
// list.
Steps readAll(const std::string& file, ElementFormat format = {}) {
  std::istringstream in(file);
  NpyDataSource source(in, "a.npy", format);
  Steps steps;
  std::vector<double> parts;
  while (source.next(parts)) steps.push_back(parts);
  return steps;
}

struct GoodCase {
  const char* label;
  std::string file;
  // One inner vector for each step; a complex value takes two entries, the real part first.
  Steps steps;
  ElementFormat format{};  // the data input's
};

class GoodNpy : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodNpy, GivesTheStepsInColumnMajorOrder) {
  // The comparison has no tolerance: a float32 0.1 must come out as 0x1.99999ap-4, not as the
  // double nearest to 0.1.
  EXPECT_EQ(readAll(GetParam().file, GetParam().format), GetParam().steps);
}

// a = [[[1, 2, 3], [4, 5, 6]], [[7, 8, 9], [10, 11, 12]]]: two steps of 2 x 3,
// each taken column-major.
const Steps MATRIX_STEPS = {{1, 4, 2, 5, 3, 6}, {7, 10, 8, 11, 9, 12}};
// C order: the last index runs fastest, so the six values of a step lie together.
const std::vector<double> MATRIX_C = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Fortran order: the step index runs fastest, so the two steps alternate. Every second value from
// the first on gives 1, 4, 2, 5, 3, 6, which is step 0 in column-major order.
const std::vector<double> MATRIX_F = {1, 7, 4, 10, 2, 8, 5, 11, 3, 9, 6, 12};

// The values sit at the edges of their types: 0x1p-1074 and 0x1p-149 are the smallest positive
// double and single, 0x1.fffffffffffffp+1023 the largest finite double. Version 1 headers have a
// 2-byte length, versions 2 and 3 a 4-byte one, so all three are read. The Fortran cases hold the
// same arrays as their C order partners and must give the same steps.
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

// Headers written otherwise than NumPy writes them, which NumPy loads too.
INSTANTIATE_TEST_SUITE_P(
    Headers, GoodNpy,
    testing::Values(
        GoodCase{"noPaddingNorLineEnd",
                 npyFileOfHeader(1, "{'descr':'<f8','fortran_order':False,'shape':(2,)}",
                                 bytesOf<double>({1, 2})),
                 {{1}, {2}}},
        GoodCase{"blanksLineEndsAndComments",
                 npyFileOfHeader(2,
                                 " {\"descr\":\t\"<f8\",\r\n \"fortran_order\": False, # order\n"
                                 " \"shape\": ( 1 , 2 , ) }  \f # done\n\n",
                                 bytesOf<double>({1, 2})),
                 {{1, 2}}},
        GoodCase{"longSuffixInVersion1",
                 npyFile(1, "<f8", false, "(1L, 2L)", bytesOf<double>({1, 2})),
                 {{1, 2}}},
        GoodCase{"zerosAsASize", npyFile(1, "<f8", false, "(00, 1)", ""), {}}),
    caseLabel<GoodCase>);

// A real array for a complex input: every value x is x + 0i, whatever the
// array's order, type and rank.
INSTANTIATE_TEST_SUITE_P(
    IntoAComplexInput, GoodNpy,
    testing::Values(GoodCase{"float64Width2",
                             npyFile(1, "<f8", false, "(2, 2)", bytesOf<double>({1, 2, 3, 5})),
                             {{1, 0, 2, 0}, {3, 0, 5, 0}},
                             {.complex = true}},
                    GoodCase{"float32Widened",
                             npyFile(1, "<f4", false, "(2,)", bytesOf<float>({0.1f, -2})),
                             {{0x1.99999ap-4, 0}, {-2, 0}},
                             {.complex = true}},
                    GoodCase{"float64RoundedToSingle",
                             npyFile(1, ">f8", false, "(1,)", bytesOf<double>({0.1}, true)),
                             {{0x1.99999ap-4, 0}},
                             {.complex = true, .dataType = DTYPE_SINGLE}},
                    GoodCase{"matrixFortranOrder",
                             npyFile(1, "<f8", true, "(2, 2, 3)", bytesOf(MATRIX_F)),
                             {{1, 0, 4, 0, 2, 0, 5, 0, 3, 0, 6, 0},
                              {7, 0, 10, 0, 8, 0, 11, 0, 9, 0, 12, 0}},
                             {.complex = true}},
                    GoodCase{"complexArrayAsItIs",
                             npyFile(1, "<c16", false, "(1,)", bytesOf<double>({1, -2})),
                             {{1, -2}},
                             {.complex = true}}),
    caseLabel<GoodCase>);

TEST(NpyDataSource, GivesTheShapeOfAStepAndTheStepCount) {
  std::istringstream in(npyFile(1, "<f8", false, "(2, 2, 3)", bytesOf(MATRIX_C)));
  NpyDataSource source(in, "a.npy", {});
  // The first axis counts the steps, so shape (2, 2, 3) leaves 2 x 3 for one step. All of this is
  // known before a step is read.
  EXPECT_EQ(source.dims(), plenvask::kit::Dims::matrix(2, 3));
  EXPECT_EQ(source.totalSteps(), 2u);
  EXPECT_FALSE(source.complex());
}

// Steps are handed out as doubles whatever the type, so the rounding shows in the value: the
// double 0.1 becomes 0x1.99999ap-4, the nearest single.
TEST(NpyDataSource, SingleRoundsFloat64ValuesToSingle) {
  EXPECT_EQ(
      readAll(npyFile(1, "<f8", false, "(1,)", bytesOf<double>({0.1})), {.dataType = DTYPE_SINGLE}),
      (Steps{{0x1.99999ap-4}}));
}

TEST(NpyDataSource, ARealArrayForAComplexInputGivesComplexSteps) {
  std::istringstream in(npyFile(1, "<f8", false, "(1,)", bytesOf<double>({1})));
  // complex() describes the steps handed out, not the array in the file: the array here is real,
  // and with the default format it would give false.
  EXPECT_TRUE(NpyDataSource(in, "a.npy", {.complex = true}).complex());
}

struct BadCase {
  const char* label;
  std::string file;
  // The whole message, starting with the file name that readAll passes.
  std::string message;
};

class BadNpy : public testing::TestWithParam<BadCase> {};

TEST_P(BadNpy, IsRefusedWithTheFileAndWhatWasFound) {
  try {
    // Reading goes on to the last step, so a refusal that comes only with the data is caught as
    // well as one of the header.
    readAll(GetParam().file);
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.what(), GetParam().message);
  }
}

// These 16 bytes also follow headers that are refused for their own sake, so that missing data
// cannot be the reason.
const std::string TWO_DOUBLES = bytesOf<double>({1, 2});

// In shapeBeyondAnyFile the element count is 2^32 * 2^32 = 2^64, which wraps to 0 in 64 bits and
// would then seem to need no data. truncatedHeader keeps 30 bytes, 10 before the dict and 20 of
// it. The structured header is spelled out because npyFile puts descr in quotes, which a list must
// not have. Zero bytes are added as std::string(1, '\0') because a literal converted to a string
// ends at its first NUL.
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

// Headers that NumPy itself refuses to load.
const std::string DICT = "{'descr': '<f8', 'fortran_order': False, 'shape': (2,), }";

// Several of these sit next to a header that is accepted above: a form feed after the dict is read
// but a vertical tab is not, (00, 1) is a shape but (02,) is not, and the suffix L is read in
// version 1 but not in version 3. In Python (2) is a plain number, not a tuple. Unprintable
// characters appear in the message as escapes.
INSTANTIATE_TEST_SUITE_P(
    Headers, BadNpy,
    testing::Values(
        BadCase{"textAfterTheDict", npyFileOfHeader(1, DICT + "junk   \n", TWO_DOUBLES),
                "a.npy: not a valid .npy file: the header dict is followed by 'junk'"},
        BadCase{"verticalTabAfterTheDict", npyFileOfHeader(1, DICT + "\v\n", TWO_DOUBLES),
                "a.npy: not a valid .npy file: the header dict is followed by '\\x0b'"},
        BadCase{"nulBytesForPadding",
                npyFileOfHeader(1, DICT + std::string(3, '\0') + "\n", TWO_DOUBLES),
                "a.npy: not a valid .npy file: the header holds a NUL byte"},
        BadCase{"numberInParenthesesAsShape", npyFile(1, "<f8", false, "(2)", TWO_DOUBLES),
                "a.npy: not a valid .npy file: shape is a number in parentheses; a tuple of one "
                "size is (S,)"},
        BadCase{"sizeWithALeadingZero", npyFile(1, "<f8", false, "(02,)", TWO_DOUBLES),
                "a.npy: not a valid .npy file: shape is not a tuple of sizes"},
        BadCase{"longSuffixInVersion3", npyFile(3, "<f8", false, "(2L,)", TWO_DOUBLES),
                "a.npy: not a valid .npy file: shape is not a tuple of sizes"}),
    caseLabel<BadCase>);

TEST(NpyResetSource, TakesItsTypeFromTheArrayAndChecksValuesAgainstTheGivenType) {
  std::istringstream in(npyFile(1, "<i2", false, "(3,)", bytesOf<int16_t>({0, 300, -1})));
  NpyResetSource reset(in, "r.npy");
  EXPECT_EQ(reset.naturalType(), DTYPE_INT16);
  // Steps count from 1 and elements from 0, so step 2 is element 1. It is asked for first, without
  // step 1 before it.
  EXPECT_EQ(reset.next(2), 300.0);
  // The type changes after a value was read. Elements are checked when they are asked for, not
  // here: 300 does not fit a uint8, yet step 1 can still be read.
  reset.setType(DTYPE_UINT8);
  EXPECT_EQ(reset.next(1), 0.0);
  EXPECT_THROW(
      {
        try {
          reset.next(2);
        } catch (const InputError& error) {
          EXPECT_STREQ(error.what(), "r.npy: element 1: 300 is not a uint8 value");
          // The inner catch checks the message; throwing again lets EXPECT_THROW see the
          // exception.
          throw;
        }
      },
      InputError);
  // The array has three elements, so a step past its end is an error and not a missing reset.
  EXPECT_THROW(reset.next(4), InputError);
}

struct ResetValueCase {
  const char* label;
  std::string file;  // one element
  int32_t dtype;     // the reset type it is given in
  // The refused cases put 0 here; it is not compared, because next throws first.
  double value;      // what it is in that type, unless refused
  std::string refusal;
};

class NpyResetValue : public testing::TestWithParam<ResetValueCase> {};

TEST_P(NpyResetValue, IsHeldInTheResetTypeOrRefusedWithTheExactElement) {
  const ResetValueCase& c = GetParam();
  std::istringstream in(c.file);
  NpyResetSource reset(in, "r.npy");
  // The type is set before the first value is read, so each element is converted straight from the
  // array's type to the reset type.
  reset.setType(c.dtype);
  try {
    EXPECT_EQ(reset.next(1), c.value);
    // Reached only if next did not throw, so a case that expects a refusal fails here.
    EXPECT_EQ(c.refusal, "") << "no refusal";
  } catch (const InputError& error) {
    // The message must show the element in full: 9007199254740993 would turn into 9007199254740992
    // on a way through double.
    EXPECT_EQ(error.what(), c.refusal);
  }
}

// 2^53 + 1, and 2^53 + 2^29 + 1, which rounds to single once as 2^53 + 2^30
// but through double as 2^53.
const std::string TWO_53_PLUS_1 = bytesOf<int64_t>({9007199254740993});
// Singles just above 2^53 are 2^30 apart, so 2^53 + 2^29 is half way between two of them and the
// extra 1 decides for the upper one. Doubles there are 2 apart and lose that 1, which leaves a tie
// that goes to the even neighbour, 2^53.
const std::string TWO_53_PLUS_2_29_PLUS_1 = bytesOf<int64_t>({9007199791611905});

// Integer reset types refuse a value they cannot hold exactly, while double and single round large
// integers. 0x1.000002p+53 is 2^53 + 2^30, the result of rounding once. -9007199791611904 is the
// exact tie, -(2^53 + 2^29), and goes to -2^53. The largest uint64 rounds up to 2^64.
INSTANTIATE_TEST_SUITE_P(
    Elements, NpyResetValue,
    testing::Values(
        ResetValueCase{"int64BeyondInt32", npyFile(1, "<i8", false, "(1,)", TWO_53_PLUS_1),
                       DTYPE_INT32, 0, "r.npy: element 0: 9007199254740993 is not an int32 value"},
        ResetValueCase{"uint64BeyondUint32",
                       npyFile(1, "<u8", false, "(1,)", bytesOf<uint64_t>({18446744073709551615u})),
                       DTYPE_UINT32, 0,
                       "r.npy: element 0: 18446744073709551615 is not a uint32 value"},
        ResetValueCase{"int16BeyondInt8",
                       npyFile(1, ">i2", false, "(1,)", bytesOf<int16_t>({-300}, true)), DTYPE_INT8,
                       0, "r.npy: element 0: -300 is not an int8 value"},
        ResetValueCase{"halfAsInt16", npyFile(1, "<f8", false, "(1,)", bytesOf<double>({0.5})),
                       DTYPE_INT16, 0, "r.npy: element 0: 0.5 is not an int16 value"},
        ResetValueCase{"int64RoundedToDouble", npyFile(1, "<i8", false, "(1,)", TWO_53_PLUS_1),
                       DTYPE_DOUBLE, 0x1p53, ""},
        ResetValueCase{"int64RoundedOnceToSingle",
                       npyFile(1, "<i8", false, "(1,)", TWO_53_PLUS_2_29_PLUS_1), DTYPE_SINGLE,
                       0x1.000002p+53, ""},
        ResetValueCase{"int64HalfWayToSingleRoundsToEven",
                       npyFile(1, "<i8", false, "(1,)", bytesOf<int64_t>({-9007199791611904})),
                       DTYPE_SINGLE, -0x1p53, ""},
        ResetValueCase{"uint64MaxToSingle",
                       npyFile(1, "<u8", false, "(1,)", bytesOf<uint64_t>({18446744073709551615u})),
                       DTYPE_SINGLE, 0x1p64, ""},
        // A reset that single precision would round to 0 would be lost.
        ResetValueCase{"subnormalDoubleAsSingle",
                       npyFile(1, "<f8", false, "(1,)", bytesOf<double>({0x1p-1074})), DTYPE_SINGLE,
                       0, "r.npy: element 0: 5e-324 is not a single value"},
        ResetValueCase{"smallestSingleAsSingle",
                       npyFile(1, "<f8", false, "(1,)", bytesOf<double>({0x1p-149})), DTYPE_SINGLE,
                       0x1p-149, ""}),
    caseLabel<ResetValueCase>);

TEST(NpyResetSource, ReadsBooleanAndHalfPrecisionArrays) {
  // The length 2 is needed: without it the string would end at its first byte, a NUL.
  std::istringstream booleans(npyFile(1, "|b1", false, "(2,)", std::string("\x00\x01", 2)));
  NpyResetSource flags(booleans, "r.npy");
  EXPECT_EQ(flags.naturalType(), DTYPE_BOOLEAN);
  EXPECT_EQ(flags.next(2), 1.0);
  // 0x3c00 is 1.0, 0xfc00 is -inf in half precision.
  std::istringstream halves(npyFile(1, "<f2", false, "(2,)", bytesOf<uint16_t>({0x3c00, 0xfc00})));
  NpyResetSource values(halves, "r.npy");
  // Single holds every half precision value exactly, so nothing is lost by reading the array in
  // that type.
  EXPECT_EQ(values.naturalType(), DTYPE_SINGLE);
  EXPECT_EQ(values.next(1), 1.0);
  EXPECT_EQ(values.next(2), -std::numeric_limits<double>::infinity());
}

// A stream that cannot tell its size, as a pipe or a terminal.
class UnseekableBuffer : public std::streambuf {
 public:
  // The whole text is the read area from the start, so underflow is never needed to supply more.
  // The seek functions are left as std::streambuf has them, and those report failure; that is what
  // keeps the size from being found by seeking.
  explicit UnseekableBuffer(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 private:
  // The read area points into this string, so it must not change while the buffer is in use.
  std::string bytes_;
};

struct ClaimCase {
  const char* label;
  bool reset;     // read as a reset array, else as a data array
  bool seekable;  // the stream can tell its size
};

// A header that claims 2 GiB of data before 16 bytes of it, read as the
// case says; the reader's message.
std::string readClaim(const ClaimCase& c) {
  // Both shapes claim 2^28 doubles of 8 bytes, 2^31 bytes in all. The data array has only two
  // steps, so one step alone claims 1 GiB, and a reader that made room for a single step before
  // reading it would be caught too.
  const std::string file = c.reset ? npyFile(1, "<f8", false, "(268435456,)", TWO_DOUBLES)
                                   : npyFile(1, "<f8", false, "(2, 134217728)", TWO_DOUBLES);
  std::istringstream seekable(file);
  UnseekableBuffer buffer(file);
  std::istream unseekable(&buffer);
  std::istream& in = c.seekable ? static_cast<std::istream&>(seekable) : unseekable;
  try {
    std::vector<double> parts;
    // Each reader is built and read inside the try, so the refusal may come from either. Other
    // exceptions, such as std::bad_alloc, are not caught here.
    if (c.reset)
      NpyResetSource(in, "a.npy").next(1);
    else
      NpyDataSource(in, "a.npy", {}).next(parts);
  } catch (const InputError& error) {
    return error.what();
  }
  // This text matches no expected refusal, so a claim that is accepted fails the test.
  return "no error";
}

// The text is the same for both kinds of stream: a pipe's reader must also report that 16 bytes
// were there. The shapes must stay in step with those in readClaim.
std::string claimRefusal(const ClaimCase& c) {
  return std::string("a.npy: the data is truncated: shape ") +
         (c.reset ? "(268435456,)" : "(2, 134217728)") +
         " of '<f8' needs 2147483648 bytes, the file holds 16";
}

class ClaimBeyondTheData : public testing::TestWithParam<ClaimCase> {};

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator tells every allocation: the largest since the
// last reset is kept.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*,
                                                                              size_t),
                                                         void (*onRelease)(const volatile void*));

// Atomic because the hook runs in whichever thread allocates.
std::atomic<size_t> largestAllocation{0};

// Runs inside the allocator, so it must not allocate anything itself.
void noteAllocation(const volatile void*, size_t size) {
  size_t seen = largestAllocation.load(std::memory_order_relaxed);
  // A failed exchange loads the current maximum into seen, and the size is compared again. With
  // 100 stored, a size of 300 replaces it, and a later 200 ends the loop at once.
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
}

// Releases change nothing: the largest single allocation counts, not the memory in use.
void noteRelease(const volatile void*) {}

TEST_P(ClaimBeyondTheData, IsRefusedWithoutTakingTheMemoryItClaims) {
  // Static, so the hooks are installed once although this body runs for every case.
  static const int installed =
      __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteRelease);
  ASSERT_NE(installed, 0);
  // Set back just before the read, so that allocations of earlier tests do not count.
  largestAllocation = 0;
  EXPECT_EQ(readClaim(GetParam()), claimRefusal(GetParam()));
  // 4 MiB leaves room for buffers and strings and is still 512 times less than the claim.
  EXPECT_LE(largestAllocation.load(), size_t{4} << 20);
}
#else
// The process's virtual memory in bytes, from /proc/self/status.
size_t virtualMemory() {
  // The line reads "VmSize:", blanks, a number and "kB". stoul skips the blanks and stops after
  // the number, and 1024 turns it into bytes.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  return 0;
}

// In a child process with 64 MB more address space than it has; exits 0
// with the reader's message on standard error.
void readClaimUnderAMemoryLimit(const ClaimCase& c) {
  // The limit is set from the present size because the program's own mappings already count
  // towards it. The 64 MiB on top are far less than the 1 GiB of one claimed step, so taking that
  // memory would fail with std::bad_alloc, which readClaim lets through, and the child would not
  // exit with 0.
  const rlim_t limit = virtualMemory() + (rlim_t{64} << 20);
  const rlimit bound{limit, limit};
  // Status 3 sets a limit that could not be set apart from a finished read.
  if (setrlimit(RLIMIT_AS, &bound) != 0) std::exit(3);
  // The death test matches its pattern against what the child writes to standard error.
  std::fprintf(stderr, "%s\n", readClaim(c).c_str());
  // The child must exit by itself: EXPECT_EXIT fails if its statement returns.
  std::exit(0);
}

TEST_P(ClaimBeyondTheData, IsRefusedWithoutTakingTheMemoryItClaims) {
  if (std::getenv("VALGRIND_LAUNCHER") != nullptr)
    GTEST_SKIP() << "valgrind needs the address space itself";
  // In this style the child runs the test program anew instead of going on from a fork of the
  // running one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string pattern = "^";
  // Parentheses group in a regular expression, so "(2, 134217728)" has to become "\(2,
  // 134217728\)" to match itself.
  for (char c : claimRefusal(GetParam())) {
    if (c == '(' || c == ')') pattern += '\\';
    pattern += c;
  }
  // Anchored at both ends, so the message must be all that the child prints.
  EXPECT_EXIT(readClaimUnderAMemoryLimit(GetParam()), testing::ExitedWithCode(0), pattern + "\n$");
}
#endif

// Both readers meet both kinds of stream, because a size that can be asked for and one that can
// only be found by reading call for different ways to notice the missing data.
INSTANTIATE_TEST_SUITE_P(Streams, ClaimBeyondTheData,
                         testing::Values(ClaimCase{"dataOfAFile", false, true},
                                         ClaimCase{"dataOfAPipe", false, false},
                                         ClaimCase{"resetOfAFile", true, true},
                                         ClaimCase{"resetOfAPipe", true, false}),
                         caseLabel<ClaimCase>);

}  // namespace
