// The fuzz target's model of a plain signal file and a plain reset file: the
// rules written once more, on their own, for the host's table reader to be
// held against. One step (or reset value) a line, values split at the
// line's commas when it holds one (each trimmed of blanks and perhaps empty,
// a missing value), else at its blanks; blank lines and '#' comments
// skipped; each value in its type (a complex one also in parentheses, as
// NumPy writes it), nan, inf and infinity in any case and with any sign for
// the floating types; the messages the host gives.
#ifndef PLENVASK_TESTS_FUZZ_PLAIN_READER_H
#define PLENVASK_TESTS_FUZZ_PLAIN_READER_H

#include <cmath>
#include <cstddef>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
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

inline bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

inline std::string_view trimmedField(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The fields of a line: between its commas when it holds one, else between
// its blanks.
inline std::vector<std::string> fieldsOf(std::string_view line) {
  std::vector<std::string> fields;
  if (line.find(',') != std::string_view::npos) {
    for (size_t start = 0;;) {
      const size_t comma = line.find(',', start);
      fields.emplace_back(trimmedField(line.substr(start, comma - start)));
      if (comma == std::string_view::npos) return fields;
      start = comma + 1;
    }
  }
  std::string field;
  for (char c : line) {
    if (!isBlank(c)) {
      field += c;
    } else if (!field.empty()) {
      fields.push_back(field);
      field.clear();
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

inline bool isFloating(int32_t dtype) {
  return dtype == DTYPE_DOUBLE || dtype == DTYPE_SINGLE;
}

// nan, inf or infinity in any case, signed or not.
inline std::optional<double> wordValue(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (negative || text.front() == '+')) text.remove_prefix(1);
  std::string word;
  for (char c : text) word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (word == "inf" || word == "infinity")
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  return std::nullopt;
}

// A value of dtype, or of a floating one a word for a non-finite value.
inline std::optional<double> valueOf(std::string_view text, int32_t dtype) {
  const std::optional<double> value = plenvask::sim::parseInType(text, dtype);
  if (value || !isFloating(dtype)) return value;
  return wordValue(text);
}

// The data input, step by step; width 0: the first data line sets it.
// names: a header's, which messages name the columns by.
class SignalReader {
 public:
  SignalReader(std::istream& in, std::string name, ElementFormat format, size_t width,
               std::vector<std::string> names = {})
      : source_(in, std::move(name)), format_(format), width_(width), names_(std::move(names)) {}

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
    const std::vector<std::string> values = fieldsOf(line);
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
    const bool named = index < names_.size() && !names_[index].empty();
    if (text.empty())
      throw InputError(source_.where(
          "column " + std::to_string(index + 1) +
          (named ? " (" + plenvask::sim::quotedValue(names_[index]) + ")" : "") + " is empty" +
          (isFloating(format_.dataType) ? " (give --missing nan to read it as NaN)" : "")));
    const std::string position = "value " + std::to_string(index + 1) + ": ";
    const std::string hint(plenvask::sim::nonFiniteHint(text, format_.dataType));
    if (format_.complex) {
      std::optional<plenvask::sim::ComplexValue> value = plenvask::sim::parseComplex(
          plenvask::sim::withoutParentheses(text), format_.dataType == DTYPE_SINGLE);
      if (const std::optional<double> word = wordValue(text); !value && word)
        value = plenvask::sim::ComplexValue{*word, 0.0};
      if (!value)
        throw InputError(source_.where(position +
                                       "expected a complex number (A, Bi, A+Bi or A-Bi), found " +
                                       plenvask::sim::quotedValue(text) + hint));
      parts.push_back(value->re);
      parts.push_back(value->im);
      return;
    }
    const std::optional<double> value = valueOf(text, format_.dataType);
    if (!value)
      throw InputError(source_.where(position + "expected " +
                                     plenvask::sim::expectedValue(format_.dataType) + ", found " +
                                     plenvask::sim::quotedValue(text) + hint));
    parts.push_back(*value);
  }

  LineSource source_;
  ElementFormat format_;
  size_t width_;
  std::vector<std::string> names_;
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
    const std::vector<std::string> values = fieldsOf(line);
    if (values.size() != 1)
      throw InputError(source_.where("expected 1 value, found " + std::to_string(values.size())));
    const std::optional<double> value = valueOf(values[0], dtype_);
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
