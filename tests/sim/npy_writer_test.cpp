// The .npy writer on a file that fills up, and on one that cannot seek: what
// is left is always a valid array of whole steps, whose header says how many.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "failing_output.h"
#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/npy_format.h"
#include "sim/output/output_writer.h"

namespace {

using fuzzsupport::FailingOutputFile;
using plenvask::kit::Dims;
using plenvask::sim::InputError;
using plenvask::sim::OutputShape;

// Writes steps 1 to steps (element e of step s holds s + e / 4) and
// finishes; returns the error that stopped it, or "".
std::string writeSteps(plenvask::sim::OutputFile& file, const OutputShape& shape, long steps) {
  const auto writer = plenvask::sim::makeNpyWriter(file, shape);
  std::vector<double> values(static_cast<size_t>(shape.dims.width));
  try {
    for (long step = 1; step <= steps; ++step) {
      for (size_t e = 0; e < values.size(); ++e)
        values[e] = static_cast<double>(step) + static_cast<double>(e) / 4;
      writer->write(step, values.data());
    }
    writer->finish();
  } catch (const InputError& error) {
    writer->finishAfterFailure();
    return error.what();
  }
  return "";
}

plenvask::sim::NpyHeader headerOf(const std::string& bytes) {
  std::istringstream in(bytes);
  return plenvask::sim::readNpyHeader(in, "out");
}

struct FullFileCase {
  const char* label;
  OutputShape shape;
  long steps;
  size_t limit;         // bytes the file takes
  uint64_t kept;        // whole steps the array keeps
  bool empty = false;   // nothing is kept
  bool append = false;  // the file is opened to append, so cannot seek
};

void PrintTo(const FullFileCase& c, std::ostream* os) {
  *os << c.label;
}

class NpyWriterOnAFullFile : public testing::TestWithParam<FullFileCase> {};

TEST_P(NpyWriterOnAFullFile, LeavesAnArrayOfItsWholeSteps) {
  const FullFileCase& c = GetParam();
  FailingOutputFile whole, full(c.limit, c.append);
  ASSERT_EQ(writeSteps(whole, c.shape, c.steps), "");
  EXPECT_EQ(writeSteps(full, c.shape, c.steps), "cannot write 'out': No space left on device");
  const std::string bytes = full.contents();
  if (c.empty) {
    EXPECT_EQ(bytes, "");
    return;
  }
  const plenvask::sim::NpyHeader header = headerOf(bytes);
  ASSERT_FALSE(header.shape.empty());
  EXPECT_EQ(header.shape[0], c.kept);
  EXPECT_EQ(bytes.size(), header.headerBytes + header.dataBytes());
  EXPECT_EQ(bytes.substr(header.headerBytes),
            whole.contents().substr(header.headerBytes, header.dataBytes()));
}

std::string caseName(const testing::TestParamInfo<FullFileCase>& tested) {
  return tested.param.label;
}

const OutputShape SCALAR{Dims::vector(1), DTYPE_DOUBLE, false};
const OutputShape WIDE{Dims::vector(1000), DTYPE_DOUBLE, false};
const OutputShape SINGLE_MATRIX{Dims::matrix(2, 2), DTYPE_SINGLE, false};

// Each header takes 128 bytes; a step of WIDE 8000, so the first piece
// written holds 132 steps.
INSTANTIATE_TEST_SUITE_P(
    Sim, NpyWriterOnAFullFile,
    testing::Values(
        FullFileCase{"failureInsideAStepKeepsTheStepsBefore", SCALAR, 10, 128 + 29, 3},
        FullFileCase{"failureAtAStepsEndKeepsThatStep", SCALAR, 10, 128 + 32, 4},
        FullFileCase{"failureInsideTheHeaderLeavesNothing", SINGLE_MATRIX, 10, 100, 0, true},
        FullFileCase{"failureInALaterPieceKeepsEveryWholeStep", WIDE, 300, 1'500'000, 187},
        // Held to the end without a header to rewrite: an array that does
        // not fit is taken off whole.
        FullFileCase{"failureOfAHeldArrayTakesItOff", SCALAR, 10, 128 + 29, 0, true, true}),
    caseName);

TEST(NpyWriterOnAFile, IsAnArrayOfTheStepsWrittenBeforeItFinishes) {
  FailingOutputFile file;
  const auto writer = plenvask::sim::makeNpyWriter(file, WIDE);
  const std::vector<double> values(1000, 0.5);
  for (long step = 1; step <= 140; ++step) writer->write(step, values.data());
  const std::string bytes = file.contents();
  const plenvask::sim::NpyHeader header = headerOf(bytes);
  EXPECT_EQ(header.shape, (std::vector<uint64_t>{132, 1000}));
  EXPECT_EQ(bytes.size(), header.headerBytes + header.dataBytes());
}

TEST(NpyWriterOnAPipe, HoldsItsStepsAndWritesThemWithTheirCount) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string bytes;
  {
    plenvask::sim::OutputFile file(ends[1], "pipe", true);
    ASSERT_FALSE(file.canSeek());
    const auto writer = plenvask::sim::makeNpyWriter(file, SCALAR);
    for (long step = 1; step <= 3; ++step) {
      const double value = static_cast<double>(step) / 2;
      writer->write(step, &value);
    }
    ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    char byte = 0;
    EXPECT_EQ(read(ends[0], &byte, 1), -1) << "nothing is written before the end";
    writer->finish();
  }
  char buffer[4096];
  for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, count);
  close(ends[0]);
  const plenvask::sim::NpyHeader header = headerOf(bytes);
  EXPECT_EQ(header.shape, (std::vector<uint64_t>{3}));
  EXPECT_EQ(bytes.substr(header.headerBytes), std::string("\x00\x00\x00\x00\x00\x00\xe0\x3f"
                                                          "\x00\x00\x00\x00\x00\x00\xf0\x3f"
                                                          "\x00\x00\x00\x00\x00\x00\xf8\x3f",
                                                          24));
}

}  // namespace
