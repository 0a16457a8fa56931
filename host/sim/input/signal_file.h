// Reading signal files: one step per line, values separated by commas and/or
// spaces, blank lines and lines starting with '#' skipped.
#ifndef PLENVASK_SIM_INPUT_SIGNAL_FILE_H
#define PLENVASK_SIM_INPUT_SIGNAL_FILE_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/input/line_buffer.h"

namespace plenvask::sim {

// A line's place in its file, for messages.
struct LinePlace {
  const std::string& name;
  long line = 0;
  // "NAME:LINE: text".
  std::string where(const std::string& text) const;
};

// The data lines of a text stream, or of a piece of one already in memory,
// counted by their line numbers in the file; a line ends with LF, CR LF or
// a lone CR.
class LineSource {
 public:
  LineSource(std::istream& in, std::string name) : lines_(in), name_(std::move(name)) {}
  // The lines of bytes, the first of them numbered firstLine; bytes must
  // outlive the source.
  LineSource(std::string_view bytes, std::string name, long firstLine)
      : lines_(bytes), name_(std::move(name)), lineNumber_(firstLine - 1) {}
  // The next line that is neither blank nor a comment, valid until the
  // next call; false at the end.
  bool next(std::string_view& line);
  // Gives back the storage of the lines read, for a line that never comes.
  void release() { lines_.release(); }
  long lineNumber() const { return lineNumber_; }
  // Bytes of the stream taken by the lines read so far.
  uint64_t consumed() const { return lines_.consumed(); }
  // Bytes taken from the stream so far, the lines read and those held.
  uint64_t taken() const { return lines_.taken(); }
  const std::string& name() const { return name_; }
  // "NAME:LINE: text", for a malformed line.
  std::string where(const std::string& text) const;
  LinePlace place() const { return {name_, lineNumber_}; }
  // The bytes not yet given as lines, from line's start on (line being the
  // last one given), as they stand in the stream's buffer: where another
  // reader takes the stream over.
  std::string_view heldFrom(std::string_view line) const { return lines_.heldFrom(line.data()); }

 private:
  LineBuffer lines_;
  std::string name_;
  long lineNumber_ = 0;
};

// The values of one line, in order. Throws InputError (with source's file and
// line) for a value left empty between commas or at either end of the line.
std::vector<std::string_view> splitValues(std::string_view line, const LineSource& source);

// What a value of a host data type id looks like, for messages: "a real
// number", "a uint8 integer (0 to 255)", ...
const char* expectedValue(int32_t dtype);
// A value of a host data type id: floating types correctly rounded, integer
// types range checked; nullopt when text is not one.
std::optional<double> parseInType(std::string_view text, int32_t dtype);

// How the data input's elements are written and stored.
struct ElementFormat {
  bool complex = false;  // A, Bi, A+Bi or A-Bi; stored as (re, im) pairs
  int32_t dataType = 0;  // a host data type id; floating values are correctly
                         // rounded to it, integers range checked
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_SIGNAL_FILE_H
