// The code-generation record shows every kind of value in one consistent form.
#include "sim/engine/codegen_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plenvask/codegen_kinds.h"
#include "plenvask/host_constants.h"

namespace {

using plenvask::kit::Service;
using plenvask::kit::ServiceCall;

// Stands for one line of raw text, such as "Outer {" or "}"; fields that only a name and value
// need keep their defaults.
ServiceCall text(const std::string& value) {
  ServiceCall call;
  call.service = Service::WriteText;
  call.text = value;
  return call;
}

// Builds a name-value call. The kind, type word and shape that go into the call are also given to
// copySettingValue, so the recorded description and the value taken by it always agree. Rows and
// cols count elements, so one complex number is 1 by 1 although it has two parts.
ServiceCall pair(const char* name, int32_t kind, const void* value, int32_t word, int32_t rows,
                 int32_t cols) {
  ServiceCall call;
  call.service = Service::WriteNameValue;
  call.text = name;
  call.kind = kind;
  call.dataTypeWord = word;
  call.rows = rows;
  call.cols = cols;
  call.valueCopy = plenvask::kit::copySettingValue(kind, value, word, rows, cols);
  return call;
}

TEST(CodegenRecord, WritesTheBlocksSectionAsTheHostReceivedIt) {
  const uint8_t fcn = 1;
  const std::vector<ServiceCall> calls = {
      text("SFcnParamSettings {"), pair("Fcn", SSWRITE_VALUE_TYPED, &fcn, DTYPE_UINT8, 1, 1),
      pair("isRunning", SSWRITE_VALUE_TEXT_ALT, "Yes", 0, 1, 1),
      pair("isRstPort", SSWRITE_VALUE_TEXT_ALT, "No", 0, 1, 1), text("}")};
  EXPECT_EQ(plenvask::sim::renderCodegenRecord(calls),
            "SFcnParamSettings {\n  Fcn 1\n  isRunning \"Yes\"\n  isRstPort \"No\"\n}\n");
}

struct ValueCase {
  const char* label;
  ServiceCall call;
  std::string line;
};

class CodegenValue : public testing::TestWithParam<ValueCase> {};

// Each case renders a single call outside any section, so the expected line has no indentation and
// ends with one newline.
TEST_P(CodegenValue, HasItsDocumentedForm) {
  EXPECT_EQ(plenvask::sim::renderCodegenRecord({GetParam().call}), GetParam().line);
}

// As a vector of 3 rows it gives the first three values. As a matrix, row 0 takes the elements at
// 0, 2 and 4, hence "1, 3, 5".
const double MATRIX[] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};  // 2 x 3, column by column
// 0.1f is not exactly 0.1, so the expected "0.1" holds only if the value is formatted in single
// precision and not widened first.
const float SINGLES[] = {0.1f, -2.5f};
const double PARTS_RE[] = {1.0, 0.5};
const double PARTS_IM[] = {-2.0, 3.0};
const SplitValue SPLIT = {PARTS_RE, PARTS_IM};
// The null imaginary part goes with a type word that lacks COMPLEX_TYPE_BIT.
const SplitValue REAL_SPLIT = {PARTS_RE, nullptr};
// The second item ends in a backslash followed by a quote. Each must get a backslash of its own,
// or the item would seem to end early.
const char* const ITEMS[] = {"a", "say \"hi\\\""};
const double HALF = 0.5;
// The real part comes first, then the imaginary one: 3 and -4 give "3-4i".
const int16_t INTERLEAVED[] = {3, -4};

INSTANTIATE_TEST_SUITE_P(
    Kinds, CodegenValue,
    testing::Values(
        ValueCase{"textAsItIs", pair("Name", SSWRITE_VALUE_TEXT, "plain text", 0, 1, 1),
                  "Name plain text\n"},
        ValueCase{"altTextQuotedAndEscaped",
                  pair("Name", SSWRITE_VALUE_TEXT_ALT, "a \"b\" \\c", 0, 1, 1),
                  "Name \"a \\\"b\\\" \\\\c\"\n"},
        ValueCase{"listOfQuotedItems", pair("Items", SSWRITE_VALUE_LIST, ITEMS, 0, 2, 1),
                  "Items [\"a\", \"say \\\"hi\\\\\\\"\"]\n"},
        ValueCase{"double", pair("Gain", SSWRITE_VALUE_DOUBLE, &HALF, 0, 1, 1), "Gain 0.5\n"},
        ValueCase{"doubleVector", pair("V", SSWRITE_VALUE_DOUBLE_VECTOR, MATRIX, 0, 3, 1),
                  "V [1, 2, 3]\n"},
        ValueCase{"emptyVector", pair("V", SSWRITE_VALUE_DOUBLE_VECTOR, nullptr, 0, 0, 1),
                  "V []\n"},
        ValueCase{"doubleMatrixRowByRow", pair("M", SSWRITE_VALUE_DOUBLE_MATRIX, MATRIX, 0, 2, 3),
                  "M [1, 3, 5; 2, 4, 6]\n"},
        ValueCase{"typedSingleVector",
                  pair("S", SSWRITE_VALUE_TYPED_VECTOR, SINGLES, DTYPE_SINGLE, 2, 1),
                  "S [0.1, -2.5]\n"},
        ValueCase{"typedComplexElement",
                  pair("C", SSWRITE_VALUE_TYPED, INTERLEAVED, DTYPE_INT16 | COMPLEX_TYPE_BIT, 1, 1),
                  "C 3-4i\n"},
        ValueCase{
            "splitComplexVector",
            pair("Z", SSWRITE_VALUE_SPLIT_VECTOR, &SPLIT, DTYPE_DOUBLE | COMPLEX_TYPE_BIT, 2, 1),
            "Z [1-2i, 0.5+3i]\n"},
        ValueCase{"splitRealMatrix",
                  pair("R", SSWRITE_VALUE_SPLIT_MATRIX, &REAL_SPLIT, DTYPE_DOUBLE, 1, 2),
                  "R [1, 0.5]\n"}),
    [](const testing::TestParamInfo<ValueCase>& tested) {
      return std::string(tested.param.label);
    });

// The port call sits inside the inner section, where it must add no line and leave the indentation
// of the closing braces as it is.
TEST(CodegenRecord, IndentsNestedSectionsAndKeepsOtherServicesOut) {
  ServiceCall ports;
  ports.service = Service::SetNumInputPorts;
  const std::vector<ServiceCall> calls = {
      text("Outer {"), text("Inner {"), pair("Key", SSWRITE_VALUE_TEXT, "v", 0, 1, 1),
      ports,           text("}"),       text("}")};
  EXPECT_EQ(plenvask::sim::renderCodegenRecord(calls), "Outer {\n  Inner {\n    Key v\n  }\n}\n");
}

}  // namespace
