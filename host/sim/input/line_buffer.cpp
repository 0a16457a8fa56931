// Line ends found with memchr, each byte searched once for each kind of end.
#include "sim/input/line_buffer.h"

#include <algorithm>
#include <cstring>
#include <streambuf>

namespace plenvask::sim {

namespace {

// Large enough for a regular file's reads to go straight in, small enough
// that a short input (and each fuzz input) costs little to set up; a longer
// line doubles it.
constexpr size_t FIRST_CAPACITY = size_t{1} << 16;

}  // namespace

size_t LineBuffer::find(char c, size_t& cached) {
  if (cached < begin_) cached = begin_;
  if (cached < end_ && bytes_[cached] == c) return cached;
  const void* found = cached < end_ ? std::memchr(bytes_ + cached, c, end_ - cached) : nullptr;
  cached = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - bytes_) : end_;
  return cached;
}

void LineBuffer::refill() {
  if (begin_ > 0) {
    std::memmove(data_.data(), data_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    lineFeed_ -= std::min(lineFeed_, begin_);
    carriageReturn_ -= std::min(carriageReturn_, begin_);
    begin_ = 0;
  }
  if (data_.empty()) data_.resize(FIRST_CAPACITY);
  // A line longer than the buffer makes it larger.
  if (end_ == data_.size()) data_.resize(2 * data_.size());
  bytes_ = data_.data();
  using Traits = std::streambuf::traits_type;
  std::streambuf* buffer = in_ != nullptr ? in_->rdbuf() : nullptr;
  if (buffer == nullptr) {
    ended_ = true;
    return;
  }
  std::streamsize available = buffer->in_avail();
  if (available <= 0) {
    if (Traits::eq_int_type(buffer->sgetc(), Traits::eof())) {
      ended_ = true;
      return;
    }
    available = std::max<std::streamsize>(1, buffer->in_avail());
  }
  const auto room = static_cast<std::streamsize>(data_.size() - end_);
  const std::streamsize count = buffer->sgetn(data_.data() + end_, std::min(available, room));
  if (count <= 0)
    ended_ = true;
  else
    end_ += static_cast<size_t>(count);
}

std::string_view LineBuffer::take(size_t length, size_t endLength) {
  const std::string_view line(bytes_ + begin_, length);
  begin_ += length + endLength;
  consumed_ += length + endLength;
  return line;
}

bool LineBuffer::next(std::string_view& line) {
  for (;;) {
    const size_t stop = std::min(find('\n', lineFeed_), find('\r', carriageReturn_));
    if (stop < end_) {
      if (bytes_[stop] == '\n') {
        line = take(stop - begin_, 1);
        return true;
      }
      // A CR LF ends the line as one: the byte after a CR is looked at first.
      if (stop + 1 < end_ || ended_) {
        line = take(stop - begin_, stop + 1 < end_ && bytes_[stop + 1] == '\n' ? 2 : 1);
        return true;
      }
    } else if (ended_) {
      if (begin_ == end_) return false;
      line = take(end_ - begin_, 0);
      return true;
    }
    refill();
  }
}

}  // namespace plenvask::sim
