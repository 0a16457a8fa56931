// The code-generation record as text: the writer service calls a block made,
// one line each, sections indented.
#include "sim/engine/codegen_record.h"

#include "plenvask/codegen_kinds.h"
#include "sim/base/number_text.h"

namespace plenvask::sim {

namespace {

// Turns recorded service calls into indented text. The record renderer walks the calls in order,
// keeps the section depth and asks the value renderer for the right-hand side of a name/value
// pair. That one picks a layout from the call's kind and builds it from the quoting, element and
// bracket helpers. Values come from the copy kept in the call, and missing ones mostly show as a
// short note in the text instead of an error.
std::string quotedText(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

std::string element(const kit::SettingValue& value, int32_t dtype, size_t index) {
  // An index past the end of the imaginary parts is written as a real number instead of being read
  // out of range.
  if (value.complex && index < value.imag.size())
    return formatComplexElement(dtype, value.real[index], value.imag[index]);
  return formatElement(dtype, value.real[index]);
}

// rows x cols elements stored column by column, written row by row:
// [a, b; c, d]. A vector (cols 1) is written as one row: [a, b, c].
std::string bracketed(const kit::SettingValue& value, int32_t dtype, int32_t rows, int32_t cols,
                      bool matrix) {
  const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  // element() reads value.real without a check of its own, so a copy whose length is not rows
  // times cols must stop here.
  if (value.real.size() != count) return "(value not recorded)";
  std::string text = "[";
  if (!matrix) {
    for (size_t i = 0; i < count; ++i) text += (i > 0 ? ", " : "") + element(value, dtype, i);
    return text + "]";
  }
  // Storage is by column, so the index is col * rows + row: in a 2 x 3 matrix, row 1 and column 2
  // give element 5, the last one.
  for (int32_t row = 0; row < rows; ++row) {
    if (row > 0) text += "; ";
    for (int32_t col = 0; col < cols; ++col)
      text += (col > 0 ? ", " : "") +
              element(value, dtype, static_cast<size_t>(col) * rows + static_cast<size_t>(row));
  }
  return text + "]";
}

std::string list(const kit::SettingValue& value) {
  std::string text = "[";
  for (size_t i = 0; i < value.texts.size(); ++i)
    text += (i > 0 ? ", " : "") + quotedText(value.texts[i]);
  return text + "]";
}

}  // namespace

std::string renderSettingValue(const kit::ServiceCall& call) {
  const kit::SettingValue& value = call.valueCopy;
  // Used by the typed and split kinds only; the double kinds pass DTYPE_DOUBLE whatever the copy
  // says.
  const int32_t typed = value.elementType;
  switch (call.kind) {
    case SSWRITE_VALUE_TEXT:
      return value.texts.empty() ? "" : value.texts.front();
    // Same text as the kind above, but quoted and escaped; without a text it gives a pair of
    // quotes where the other gives nothing.
    case SSWRITE_VALUE_TEXT_ALT:
      return quotedText(value.texts.empty() ? "" : value.texts.front());
    case SSWRITE_VALUE_LIST:
      return list(value);
    case SSWRITE_VALUE_DOUBLE:
      return value.real.empty() ? "(value not recorded)" : formatDouble(value.real.front());
    case SSWRITE_VALUE_DOUBLE_VECTOR:
      return bracketed(value, DTYPE_DOUBLE, call.rows, call.cols, false);
    case SSWRITE_VALUE_DOUBLE_MATRIX:
      return bracketed(value, DTYPE_DOUBLE, call.rows, call.cols, true);
    case SSWRITE_VALUE_TYPED:
      return value.real.empty() ? "(value not recorded)" : element(value, typed, 0);
    case SSWRITE_VALUE_TYPED_VECTOR:
    // Split kinds need no layout of their own, since element() joins the real and imaginary parts
    // by index.
    case SSWRITE_VALUE_SPLIT_VECTOR:
      return bracketed(value, typed, call.rows, call.cols, false);
    case SSWRITE_VALUE_TYPED_MATRIX:
    case SSWRITE_VALUE_SPLIT_MATRIX:
      return bracketed(value, typed, call.rows, call.cols, true);
    default:
      return "(unknown kind " + std::to_string(call.kind) + ")";
  }
}

std::string renderCodegenRecord(const std::vector<kit::ServiceCall>& calls) {
  std::string record;
  size_t depth = 0;
  for (const kit::ServiceCall& call : calls) {
    if (call.service == kit::Service::WriteText) {
      // A closing brace steps back before its line is written and an opening one steps in after,
      // so "} else {" at depth 1 is written at depth 0 and leaves depth 1. The test for depth
      // above 0 keeps an unmatched brace from wrapping the unsigned count.
      if (!call.text.empty() && call.text.front() == '}' && depth > 0) --depth;
      record += std::string(2 * depth, ' ') + call.text + '\n';
      if (!call.text.empty() && call.text.back() == '{') ++depth;
    } else if (call.service == kit::Service::WriteNameValue) {
      record += std::string(2 * depth, ' ') + call.text + ' ' + renderSettingValue(call) + '\n';
    }
  }
  return record;
}

}  // namespace plenvask::sim
