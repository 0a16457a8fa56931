// The fuzz target's model of a plain signal file and a plain reset file: the
// rules written once more, on their own, for the host's table reader to be
// held against. One step (or reset value) a line, values split on commas
// and/or blanks, blank lines and '#' comments skipped, each value in its
// type (a complex one also in parentheses, as NumPy writes it); the
// messages the host gives.
#ifndef PLENVASK_TESTS_FUZZ_PLAIN_READER_H
#define PLENVASK_TESTS_FUZZ_PLAIN_READER_H

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/number_text.h"
#include "sim/base/quoted_value.h"
#include "sim/input/signal_file.h"
#include "sim/input/value_words.h"

namespace plainreader {

using plenvask::sim::ElementFormat;
using plenvask::sim::InputError;
using plenvask::sim::LineSource;

// The data input, step by step; width 0: the first data line sets it.
class SignalReader {
 public:
  SignalReader(std::istream& in, std::string name, ElementFormat format, size_t width)
      : source_(in, std::move(name)), format_(format), width_(width) {}

  // Reads the first data line ahead when the width is still open; nullopt
  // when the file has no data line.
  std::optional<size_t> width() {
    if (width_ == 0 && !pending_) pending_ = readStep();
    if (width_ == 0) return std::nullopt;
    return width_;
  }

  // The parts of the next step (pairs when complex); nullopt at the end.
  std::optional<std::vector<double>> next() {
    if (!pending_) return readStep();
    std::optional<std::vector<double>> step = std::move(pending_);
    pending_.reset();
    return step;
  }

 private:
  std::optional<std::vector<double>> readStep() {
    std::string_view line;
    if (!source_.next(line)) return std::nullopt;
    const std::vector<std::string_view> values = plenvask::sim::splitValues(line, source_);
    if (width_ == 0) width_ = values.size();
    if (values.size() != width_)
      throw InputError(source_.where("expected " + std::to_string(width_) + " value" +
                                     (width_ == 1 ? "" : "s") + ", found " +
                                     std::to_string(values.size())));
    std::vector<double> parts;
    for (size_t i = 0; i < values.size(); ++i) parse(values[i], i, parts);
    return parts;
  }

  void parse(std::string_view text, size_t index, std::vector<double>& parts) {
    const std::string position = "value " + std::to_string(index + 1) + ": ";
    const std::string hint(plenvask::sim::nonFiniteHint(text, format_.dataType));
    if (format_.complex) {
      const std::optional<plenvask::sim::ComplexValue> value = plenvask::sim::parseComplex(
          plenvask::sim::withoutParentheses(text), format_.dataType == DTYPE_SINGLE);
      if (!value)
        throw InputError(source_.where(position +
                                       "expected a complex number (A, Bi, A+Bi or A-Bi), found " +
                                       plenvask::sim::quotedValue(text) + hint));
      parts.push_back(value->re);
      parts.push_back(value->im);
      return;
    }
    const std::optional<double> value = plenvask::sim::parseInType(text, format_.dataType);
    if (!value)
      throw InputError(source_.where(position + "expected " +
                                     plenvask::sim::expectedValue(format_.dataType) + ", found " +
                                     plenvask::sim::quotedValue(text) + hint));
    parts.push_back(*value);
  }

  LineSource source_;
  ElementFormat format_;
  size_t width_;
  std::optional<std::vector<double>> pending_;
};

// The reset input: one value per line and step, in a host data type; a
// value that is not 0 but that the type rounds to 0 would lose its reset
// and is refused.
class ResetReader {
 public:
  ResetReader(std::istream& in, std::string name, int32_t dtype)
      : source_(in, std::move(name)), dtype_(dtype) {}

  double next(long step) {
    std::string_view line;
    if (!source_.next(line))
      throw InputError(source_.name() + ":" + std::to_string(source_.lineNumber() + 1) +
                       ": expected a reset value for step " + std::to_string(step) +
                       ", found the end of the file");
    const std::vector<std::string_view> values = plenvask::sim::splitValues(line, source_);
    if (values.size() != 1)
      throw InputError(source_.where("expected 1 value, found " + std::to_string(values.size())));
    const std::optional<double> value = plenvask::sim::parseInType(values[0], dtype_);
    const std::optional<double> exact = plenvask::sim::parseDouble(values[0]);
    const bool lost = value && *value == 0.0 && dtype_ == DTYPE_SINGLE && exact && *exact != 0.0;
    if (!value || lost)
      throw InputError(
          source_.where(std::string("expected ") + plenvask::sim::expectedValue(dtype_) +
                        ", found " + plenvask::sim::quotedValue(values[0]) +
                        (lost ? " (single precision would round it to 0)"
                              : std::string(plenvask::sim::nonFiniteHint(values[0], dtype_)))));
    return *value;
  }

 private:
  LineSource source_;
  int32_t dtype_;
};

}  // namespace plainreader

#endif  // PLENVASK_TESTS_FUZZ_PLAIN_READER_H
