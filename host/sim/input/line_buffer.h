// The lines of a stream found in large blocks: what the stream's buffer
// holds is taken in one piece and searched with memchr, rather than read
// byte by byte. A line ends with LF, CR LF or a lone CR, or at the end of
// the stream. Only what the stream has at hand is taken, and more is waited
// for only while no line end is found, so that an interactive input's lines
// come as they are typed.
#ifndef PLENVASK_SIM_INPUT_LINE_BUFFER_H
#define PLENVASK_SIM_INPUT_LINE_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string_view>
#include <vector>

namespace plenvask::sim {

class LineBuffer {
 public:
  // Reads in's buffer from where it stands at the first next().
  explicit LineBuffer(std::istream& in) : in_(&in) {}
  // The lines of bytes already in memory, which must outlive the buffer;
  // nothing is copied.
  explicit LineBuffer(std::string_view bytes)
      : bytes_(bytes.data()), end_(bytes.size()), ended_(true) {}

  // The next line without its end, valid until the next call; false at the
  // end of the stream with nothing read. Errors of the stream's buffer
  // propagate as they are thrown.
  bool next(std::string_view& line);
  // Gives back the buffer's storage once no line is read any more.
  void release() {
    std::vector<char>().swap(data_);
    bytes_ = nullptr;
    begin_ = end_ = lineFeed_ = carriageReturn_ = 0;
  }
  // Bytes of the lines given so far, their ends included.
  uint64_t consumed() const { return consumed_; }
  // Bytes taken from the stream so far: those given and those held.
  uint64_t taken() const { return consumed_ + (end_ - begin_); }
  // The bytes held from lineStart, the start of a line given last, on: that
  // line and the bytes after it that are not yet given, until the next call.
  std::string_view heldFrom(const char* lineStart) const {
    return {lineStart, static_cast<size_t>(bytes_ + end_ - lineStart)};
  }

 private:
  // The first c at or after begin_, or end_; cached: where the last search
  // for c stopped, before which from begin_ on there is none.
  size_t find(char c, size_t& cached);
  // Takes what the stream has at hand, waiting for it only when it has
  // nothing; ended_ once it has no more.
  void refill();
  std::string_view take(size_t length, size_t endLength);

  std::istream* in_ = nullptr;   // null for bytes in memory
  std::vector<char> data_;       // what is read of in_
  const char* bytes_ = nullptr;  // the bytes: data_'s, or those given in memory
  size_t begin_ = 0, end_ = 0;   // the bytes not yet given
  size_t lineFeed_ = 0, carriageReturn_ = 0;
  bool ended_ = false;
  uint64_t consumed_ = 0;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_LINE_BUFFER_H
