// Lines found in blocks: the same lines whatever pieces the stream hands
// them over in, a CR LF split between two pieces read as one end, and a
// line longer than the buffer read whole.
#include "sim/input/line_buffer.h"

#include <gtest/gtest.h>

#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "program_run.h"
#include "sim/input/input_file.h"

namespace {

using plenvask::sim::LineBuffer;

// Hands its text over at most piece bytes at a time, as a pipe or a
// terminal does.
class PieceBuffer : public std::streambuf {
 public:
  PieceBuffer(std::string text, size_t piece) : text_(std::move(text)), piece_(piece) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (at_ >= text_.size()) return traits_type::eof();
    const size_t count = std::min(piece_, text_.size() - at_);
    char* begin = text_.data() + at_;
    setg(begin, begin, begin + count);
    at_ += count;
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string text_;
  size_t piece_, at_ = 0;
};

struct PiecesCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class LinesInPieces : public testing::TestWithParam<PiecesCase> {};

TEST_P(LinesInPieces, AreTheSameLinesForEveryPieceSize) {
  const PiecesCase& c = GetParam();
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{1} << 20}) {
    PieceBuffer buffer(c.text, piece);
    std::istream in(&buffer);
    LineBuffer lines(in);
    std::vector<std::string> read;
    for (std::string_view line; lines.next(line);) read.emplace_back(line);
    EXPECT_EQ(read, c.lines) << "pieces of " << piece;
    EXPECT_EQ(lines.consumed(), c.text.size()) << "pieces of " << piece;
  }
}

const std::string LONG_LINE(700000, '7');

INSTANTIATE_TEST_SUITE_P(
    Ends, LinesInPieces,
    testing::Values(PiecesCase{"LineFeeds", "a\nbb\n\nccc\n", {"a", "bb", "", "ccc"}},
                    PiecesCase{"CarriageReturnLineFeeds", "a\r\nb\r\n\r\n", {"a", "b", ""}},
                    PiecesCase{"LoneCarriageReturns", "a\rb\r\rc", {"a", "b", "", "c"}},
                    PiecesCase{"MixedEnds", "1\r2\r\n\r3\n4", {"1", "2", "", "3", "4"}},
                    PiecesCase{"CarriageReturnAtTheEnd", "x\r", {"x"}},
                    PiecesCase{"NoEndAtTheEnd", "x\ny", {"x", "y"}}, PiecesCase{"Empty", "", {}},
                    PiecesCase{
                        "LongerThanTheBuffer", "s\n" + LONG_LINE + "\r\ne", {"s", LONG_LINE, "e"}}),
    [](const testing::TestParamInfo<PiecesCase>& p) { return p.param.name; });

}  // namespace

namespace {

// A regular file tells how much it still holds, and its lines come whole
// whether a read goes through the file's buffer or straight to the lines'.
TEST(LinesOfARegularFile, ComeWholeThroughLargeReads) {
  plenvask::test::ScratchDir dir;
  std::string text;
  for (int i = 0; i < 200000; ++i) text += std::to_string(i) + (i % 3 == 0 ? "\r\n" : "\n");
  const std::string path = dir.write("lines.txt", text);
  plenvask::sim::InputFile file(path);
  EXPECT_EQ(file.stream().rdbuf()->in_avail(), static_cast<std::streamsize>(text.size()));
  LineBuffer lines(file.stream());
  int expected = 0;
  for (std::string_view line; lines.next(line); ++expected)
    ASSERT_EQ(line, std::to_string(expected));
  EXPECT_EQ(expected, 200000);
  EXPECT_EQ(lines.consumed(), text.size());
}

}  // namespace
