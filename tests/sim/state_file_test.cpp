// The state file: what is written is read back field for field, and a file
// cut anywhere, with any byte changed, of another version or not a state
// file at all is refused as a whole with a message naming what is wrong.
#include "sim/state/state_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/base/errors.h"
#include "state_checksum.h"

namespace {

using plenvask::sim::decodeState;
using plenvask::sim::encodeState;
using plenvask::sim::InputError;
using plenvask::sim::SavedState;
using plenvask::sim::SavedWorkVector;

// Builds a work vector from plain byte values, which std::byte takes only by explicit conversion.
// The bytes are not checked against width and dataType: the caller gives width times the element
// size, or adds the bytes afterwards as sampleState does for StdVarData.
SavedWorkVector workVector(const std::string& name, int32_t width, int32_t dataType,
                           std::initializer_list<uint8_t> bytes) {
  SavedWorkVector vector{name, width, dataType, false, {}};
  for (uint8_t byte : bytes) vector.data.push_back(std::byte{byte});
  return vector;
}

// A running complex 2 x 1 frame input after 5 steps, with a reset input.
SavedState sampleState() {
  SavedState state;
  state.blockName = "melquarvent";
  state.recordVersion = 5200229;
  state.params = {1.0, 1.0, 1.0};
  state.dataDims = plenvask::kit::Dims::matrix(2, 1);
  state.frames = true;
  state.complex = true;
  state.dataType = 0;
  state.hasReset = true;
  state.resetType = 3;
  state.outputDims = plenvask::kit::Dims::matrix(2, 1);
  state.outputType = 0;
  state.sampleTime = 0.5;
  state.offsetTime = -0x1p-3;
  state.steps = 5;
  // One element in four bytes, the lowest first: 10.
  state.work.push_back(workVector("Iteration", 1, 7, {10, 0, 0, 0}));
  SavedWorkVector sums = workVector("StdVarData", 3, 0, {});
  // Three elements of eight bytes make 24. The values run 0, 7, 14 up to 161, all different and
  // within a byte, so a lost or moved byte shows in the comparison.
  for (int i = 0; i < 24; ++i) sums.data.push_back(std::byte(i * 7));
  state.work.push_back(sums);
  state.accuracyCheck = true;
  // -0x1p-1074 is the negative subnormal closest to zero: rounding or flushing it anywhere on the
  // way would change its bits.
  state.checkState = {0.0, 10.0, 0x1.8p1, -0x1p-1074, 4.0, 0.0};
  return state;
}

// The file with the integers of field (of as many words as before) replaced
// and its checksum made again: a state anyone can write.
std::string withIntegers(std::string bytes, const std::string& field,
                         std::initializer_list<int64_t> words) {
  // The field must occur in the file with an i straight after its name: the first match is taken,
  // and without one the offsets below would be wrong.
  const size_t name = bytes.find(field + "i");
  // Skips the name, the i and eight bytes that stay as they are. For data.dims the first word lies
  // 9 + 1 + 8 = 18 bytes after the start of the name.
  size_t at = name + field.size() + 1 + 8;
  for (int64_t word : words) {
    std::memcpy(bytes.data() + at, &word, 8);
    at += 8;
  }
  // The last four bytes hold the checksum of all that comes before them. It is made once the words
  // are in place, so that a refusal comes from the field's value and not from a checksum that no
  // longer fits.
  const size_t end = bytes.size() - 4;
  const uint32_t crc = testsupport::stateChecksum(bytes.substr(0, end));
  std::memcpy(bytes.data() + end, &crc, 4);
  return bytes;
}

// Turns a refusal into text: the message of the InputError, or an empty string when the bytes
// decode. An exception of another type is not caught and fails the calling test.
std::string message(const std::string& bytes) {
  try {
    decodeState(bytes, "s");
  } catch (const InputError& error) {
    return error.what();
  }
  return "";
}

TEST(StateFile, ReadsBackEveryFieldAsWritten) {
  const SavedState written = sampleState();
  const SavedState read = decodeState(encodeState(written), "s");
  EXPECT_EQ(read.blockName, "melquarvent");
  EXPECT_EQ(read.recordVersion, 5200229);
  EXPECT_EQ(read.params, written.params);
  EXPECT_EQ(read.dataDims, plenvask::kit::Dims::matrix(2, 1));
  EXPECT_TRUE(read.frames && read.complex && read.hasReset && read.accuracyCheck);
  EXPECT_EQ(read.resetType, 3);
  EXPECT_EQ(read.outputDims, written.outputDims);
  EXPECT_EQ(read.sampleTime, 0.5);
  EXPECT_EQ(read.offsetTime, -0x1p-3);
  EXPECT_EQ(read.steps, 5);
  // ASSERT ends the test on a wrong count, before the indexing below could reach past the vector.
  ASSERT_EQ(read.work.size(), 2u);
  EXPECT_EQ(read.work[0].name, "Iteration");
  EXPECT_EQ(read.work[0].data, written.work[0].data);
  EXPECT_EQ(read.work[1].width, 3);
  EXPECT_EQ(read.work[1].data, written.work[1].data);
  ASSERT_EQ(read.checkState.size(), 6u);
  // Compared bit for bit, because == would take 0.0 and -0.0 for equal.
  EXPECT_EQ(std::memcmp(read.checkState.data(), written.checkState.data(), 6 * sizeof(double)), 0);
}

TEST(StateFile, ReadsBackTheColumnNamesAndTheStampColumn) {
  SavedState written = sampleState();
  // One name holds a dot and a blank and one is empty, so neither punctuation nor zero length may
  // split or drop an entry.
  written.names = {{"a", "Adj. Close", ""}, "when"};
  EXPECT_EQ(decodeState(encodeState(written), "s").names, written.names);
}

// A file of version 1, as plenvask-sim wrote it for a running variance of
// the columns a and b over two steps: it reads, without names.
TEST(StateFile, ReadsAVersion1FileWithoutNames) {
  const SavedState read =
      plenvask::sim::readStateFile(std::string(SIM_TEST_DATA_DIR) + "/version1-columns-a-b.state");
  EXPECT_EQ(read.steps, 2);
  EXPECT_EQ(read.dataDims, plenvask::kit::Dims::vector(2));
  EXPECT_TRUE(read.names.columns.empty());
  EXPECT_TRUE(read.names.stamps.empty());
}

TEST(StateFile, BeginsWithItsMagicAndVersion) {
  const std::string bytes = encodeState(sampleState());
  // The length 12 is passed because the literal holds zero bytes, and a string made from the
  // pointer alone would end at the first. The version is four bytes, lowest first.
  EXPECT_EQ(bytes.substr(0, 12), std::string("PLVSTATE\x02\x00\x00\x00", 12));
}

// The tests' checksum, which the reader takes, is the documented CRC-32:
// its check value of "123456789".
TEST(StateFile, TheChecksumIsTheDocumentedCrc32) {
  // withIntegers relies on this function to make its changed files pass the reader's checksum.
  EXPECT_EQ(testsupport::stateChecksum("123456789"), 0xCBF43926u);
}

TEST(StateFile, RefusesTheFileCutAtEveryLength) {
  const std::string bytes = encodeState(sampleState());
  // Runs from the empty file to one byte less than the whole. Either message counts, since a short
  // enough piece no longer shows the magic.
  for (size_t length = 0; length < bytes.size(); ++length) {
    const std::string text = message(bytes.substr(0, length));
    EXPECT_TRUE(text.find("cut short") != std::string::npos ||
                text.find("not a state file") != std::string::npos)
        << length << ": " << text;
  }
}

TEST(StateFile, RefusesEveryByteChanged) {
  const std::string bytes = encodeState(sampleState());
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    // Flips a single bit, so the byte always differs from before, and a CRC-32 detects every
    // single flipped bit. The test leaves the message open because it depends on where the byte
    // lies.
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    EXPECT_FALSE(message(changed).empty()) << at;
  }
}

struct FaultCase {
  const char* label;
  // A plain function pointer, so the lambdas in the table can capture nothing. Each gets its own
  // copy of the file to change.
  std::string (*make)(std::string bytes);
  const char* text;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.label;
}

class StateFileFault : public testing::TestWithParam<FaultCase> {};

TEST_P(StateFileFault, IsRefusedNamingWhatIsWrong) {
  // The whole message is compared, and a file that is accepted gives an empty text, which matches
  // no case.
  EXPECT_EQ(message(GetParam().make(encodeState(sampleState()))), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StateFileFault,
    testing::Values(FaultCase{"Empty", [](std::string) { return std::string(); },
                              "s: not a state file (it does not begin with PLVSTATE)"},
                    FaultCase{"TextFile", [](std::string) { return std::string("1 2 3\n4 5 6\n"); },
                              "s: not a state file (it does not begin with PLVSTATE)"},
                    FaultCase{
                        "HeaderOnly", [](std::string b) { return b.substr(0, 20); },
                        "s: the state file is cut short (20 bytes where its header announces 942)"},
                    FaultCase{"ALaterVersion",
                              [](std::string b) {
                                // Byte 8 is the lowest of the version's four. The checksum is not
                                // made again, so the expected message also shows that the version
                                // is judged before the checksum.
                                b[8] = 3;
                                return b;
                              },
                              "s: a state file of format version 3; this program reads versions 1 "
                              "and 2"},
                    FaultCase{"VersionZero",
                              [](std::string b) {
                                b[8] = 0;
                                return b;
                              },
                              "s: a state file of format version 0; this program reads versions 1 "
                              "and 2"},
                    FaultCase{"ByteAfterItsEnd", [](std::string b) { return b + "x"; },
                              "s: the state file has 1 byte after its end"},
                    // Sizes that fit one by one and a width that is their product, which
                    // no input can have.
                    FaultCase{"ShapeOfMoreElementsThanAnInputCanHave",
                              [](std::string b) {
                                // The words are the width, the number of dimensions and the two
                                // sizes. 65535 x 65537 is one less than 2 to the 32nd, so the
                                // width agrees with the sizes and the limit of 2147483647 is what
                                // refuses them.
                                return withIntegers(b, "data.dims", {4294967295, 2, 65535, 65537});
                              },
                              "s: field 'data.dims' holds 65535 x 65537 = 4294967295 elements, "
                              "more than an input can have (2147483647); the state file is "
                              "corrupted"},
                    FaultCase{"DataTypeTheHostHasNot",
                              [](std::string b) { return withIntegers(b, "data.type", {99}); },
                              "s: field 'data.type' holds no value from 0 to 8; the state file "
                              "is corrupted"},
                    FaultCase{"ResetTypeTheHostHasNot",
                              [](std::string b) { return withIntegers(b, "reset.type", {9}); },
                              "s: field 'reset.type' holds no value from 0 to 8; the state file "
                              "is corrupted"},
                    FaultCase{"LastByteChanged",
                              [](std::string b) {
                                // This byte belongs to the stored checksum, so the content itself
                                // is intact.
                                b.back() = static_cast<char>(b.back() ^ 1);
                                return b;
                              },
                              "s: the state file is corrupted (its checksum does not match)"}),
    [](const testing::TestParamInfo<FaultCase>& c) { return std::string(c.param.label); });

}  // namespace
