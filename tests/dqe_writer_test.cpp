// The code-generation record writer: what the host's writer services receive
// for every kind and both argument orders, the checks and their messages, and
// how host failures and writer failures end a settings section.
#include "glue/dqe_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "entry/plenvask.h"
#include "kit/block_host.h"
#include "scripted_host.h"
#include "plenvask/host_constants.h"

namespace {

using plenvask::test::ScriptedHost;
using plenvask::kit::Service;
using plenvask::kit::ServiceCall;

using WriterCall = int32_t (*)(BlockRecord* S);

// A section sends this text before its first setting. The matching closing text goes out only once
// all settings were accepted, so its absence from the recorded calls marks a section that ended
// early.
constexpr const char* OPEN = "SFcnParamSettings {";
constexpr const char* CLOSE = "}";

// The tests compare these messages as whole strings, so a change of wording in the writer must be
// made here too. A section reports a bad name or value with the same pair messages; a bad kind has
// a section message of its own.
constexpr const char* PAIR_KIND = "Invalid SSWRITE_VALUE_type passed to ssWriteDQENameValuePair";
constexpr const char* PAIR_NAME = "Invalid name passed to ssWriteDQENameValuePair";
constexpr const char* PAIR_SHAPE =
    "Invalid number of rows or columns passed to ssWriteDQENameValuePair";
// Covers more than a null value pointer: a split value with null real parts gets this message, and
// so does a complex data type word with null imaginary parts.
constexpr const char* PAIR_VALUE = "Invalid value (NULL) passed to ssWriteDQENameValuePair";
constexpr const char* SECTION_KIND = "Invalid SSWRITE_VALUE_type passed to ssWriteDQEParamSettings";

// Values the settings point to; distinct so that a swapped argument shows.
const char* const LIST_ITEMS[] = {"alpha", "", "gamma"};
// All values are exact in binary, so the tests can compare with plain equality. A 3-element vector
// reads the first three, a 2 by 3 matrix all six; 0x1.8p+4 is 24 and 0x1.0p-3 is 0.125.
const double DOUBLES[] = {2.5, -0.125, 0x1.8p+4, 6.0, -7.5, 0x1.0p-3};
// The scalar row reads just the first element; its negative value shows that the sign survives the
// data type word.
const int16_t INT16S[] = {-3, 400, 5, -6, 7, 8};
// 255 would come back as -1 if the bytes were read as signed.
const uint8_t UINT8S[] = {9, 255, 0, 17};
// -100000 does not fit in 16 bits, so reading the elements at a narrower width shows at once.
const int32_t INT32S[] = {-100000, 2, 3, 4, 5, 6};
// These floats are exact, so they still compare equal after widening to the doubles that the
// expected rows hold.
const float SPLIT_RE[] = {1.5f, -2.0f};
const float SPLIT_IM[] = {0.25f, 4.0f};
// The imaginary parts are the negated real parts, so exchanging the two pointers changes every
// element.
const double SPLIT_RE_D[] = {1.0, 2.0, 3.0};
const double SPLIT_IM_D[] = {-1.0, -2.0, -3.0};
// ssWriteDQENameValuePair takes split data as one pointer to such a pair, while
// ssWriteDQEParamSettings takes the real and imaginary pointers as two arguments.
const SplitValue COMPLEX_SPLIT = {SPLIT_RE, SPLIT_IM};
// Used on both sides of one rule: with DTYPE_DOUBLE the null imaginary pointer is accepted, with
// CDOUBLE the same value is refused.
const SplitValue REAL_SPLIT = {SPLIT_RE_D, nullptr};
const SplitValue COMPLEX_SPLIT_D = {SPLIT_RE_D, SPLIT_IM_D};
// The complex flag is or-ed into the type, and the host must receive the combined word unchanged.
// The flag also decides whether imaginary parts are required.
constexpr int32_t CSINGLE = DTYPE_SINGLE | COMPLEX_TYPE_BIT;
constexpr int32_t CDOUBLE = DTYPE_DOUBLE | COMPLEX_TYPE_BIT;

// One hostWriteNameValue call as the host should receive it.
struct Expected {
  // The kind numbers mean the same in both functions, and 0 to 10 are valid; the refusal rows
  // probe -1 and 11, just outside.
  int32_t kind;
  const char* name;
  // The word is 0 for the text and list kinds 0 to 2, and also for kinds 3 to 5 when written
  // through a section. A single value has shape 1 by 1, and a vector of n elements is n by 1, so
  // three doubles give rows 3 and cols 1.
  int32_t dataTypeWord, rows, cols;
  std::vector<std::string> texts;
  // Numbers of every data type are compared as doubles, which hold the 8, 16 and 32-bit integers
  // and the floats used here exactly.
  std::vector<double> real;
  // Stays empty for real data, including a split value whose imaginary pointer is null.
  std::vector<double> imag;
  bool nullValue = false;  // the value pointer itself must arrive null
};

// One accepted call and what it must deliver. The label becomes part of the test's name, so it has
// to be unique in the table and use only letters, digits and underscores.
struct ReachesHostRow {
  const char* label;
  bool section;  // made through ssWriteDQEParamSettings with one setting
  // Argument lists differ from kind to kind, so a row stores the whole call as a captureless
  // lambda, which converts to this plain function pointer.
  WriterCall write;
  Expected expected;
};

// clang-format off
const ReachesHostRow REACHES_HOST[] = {
    // ssWriteDQENameValuePair: the data type word comes first after the value.
    {"pair_text", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 0, "t", "abc"); },
     {0, "t", 0, 1, 1, {"abc"}, {}, {}}},
    {"pair_textAltEmpty", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 1, "t", ""); },
     {1, "t", 0, 1, 1, {""}, {}, {}}},
    {"pair_list", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 2, "l", LIST_ITEMS, 3); },
     {2, "l", 0, 3, 1, {"alpha", "", "gamma"}, {}, {}}},
    {"pair_double", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 3, "d", DOUBLES, DTYPE_SINGLE); },
     {3, "d", DTYPE_SINGLE, 1, 1, {}, {2.5}, {}}},
    {"pair_doubleVector", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 4, "v", DOUBLES, DTYPE_DOUBLE, 3); },
     {4, "v", DTYPE_DOUBLE, 3, 1, {}, {2.5, -0.125, 0x1.8p+4}, {}}},
    {"pair_doubleMatrix", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 5, "m", DOUBLES, DTYPE_DOUBLE, 2, 3); },
     {5, "m", DTYPE_DOUBLE, 2, 3, {}, {2.5, -0.125, 0x1.8p+4, 6.0, -7.5, 0x1.0p-3}, {}}},
    {"pair_typed", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 6, "x", INT16S, DTYPE_INT16); },
     {6, "x", DTYPE_INT16, 1, 1, {}, {-3}, {}}},
    {"pair_typedVector", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 7, "x", UINT8S, DTYPE_UINT8, 4); },
     {7, "x", DTYPE_UINT8, 4, 1, {}, {9, 255, 0, 17}, {}}},
    {"pair_typedMatrix", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 8, "x", INT32S, DTYPE_INT32, 3, 2); },
     {8, "x", DTYPE_INT32, 3, 2, {}, {-100000, 2, 3, 4, 5, 6}, {}}},
    {"pair_splitVectorComplex", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 9, "s", &COMPLEX_SPLIT, CSINGLE, 2); },
     {9, "s", CSINGLE, 2, 1, {}, {1.5, -2.0}, {0.25, 4.0}}},
    {"pair_splitVectorRealNullImag", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 9, "s", &REAL_SPLIT, DTYPE_DOUBLE, 3); },
     {9, "s", DTYPE_DOUBLE, 3, 1, {}, {1.0, 2.0, 3.0}, {}}},
    {"pair_splitMatrixComplex", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 10, "s", &COMPLEX_SPLIT_D, CDOUBLE, 1, 3); },
     {10, "s", CDOUBLE, 1, 3, {}, {1.0, 2.0, 3.0}, {-1.0, -2.0, -3.0}}},
    // Empty values: the value is not looked at, even when null.
    {"pair_matrix0x0Null", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 5, "m", nullptr, DTYPE_DOUBLE, 0, 0); },
     {5, "m", DTYPE_DOUBLE, 0, 0, {}, {}, {}, true}},
    {"pair_splitMatrix0x0Null", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 10, "m", nullptr, CDOUBLE, 0, 0); },
     {10, "m", CDOUBLE, 0, 0, {}, {}, {}, true}},
    {"pair_doubleVectorLength0Null", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 4, "v", nullptr, DTYPE_DOUBLE, 0); },
     {4, "v", DTYPE_DOUBLE, 0, 1, {}, {}, {}, true}},
    {"pair_typedVectorLength0Null", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 7, "v", nullptr, DTYPE_UINT8, 0); },
     {7, "v", DTYPE_UINT8, 0, 1, {}, {}, {}, true}},
    {"pair_listLength0Null", false, [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 2, "l", nullptr, 0); },
     {2, "l", 0, 0, 1, {}, {}, {}, true}},

    // ssWriteDQEParamSettings: the data type word comes last; kinds 3 to 5 take none.
    {"section_text", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 0, "t", "abc"); },
     {0, "t", 0, 1, 1, {"abc"}, {}, {}}},
    {"section_textAlt", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 1, "t", "No"); },
     {1, "t", 0, 1, 1, {"No"}, {}, {}}},
    {"section_list", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 2, "l", LIST_ITEMS, 3); },
     {2, "l", 0, 3, 1, {"alpha", "", "gamma"}, {}, {}}},
    {"section_doubleByValue", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 3, "d", 2.5); },
     {3, "d", 0, 1, 1, {}, {2.5}, {}}},
    {"section_doubleVector", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 4, "v", DOUBLES, 3); },
     {4, "v", 0, 3, 1, {}, {2.5, -0.125, 0x1.8p+4}, {}}},
    {"section_doubleMatrix", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 5, "m", DOUBLES, 2, 3); },
     {5, "m", 0, 2, 3, {}, {2.5, -0.125, 0x1.8p+4, 6.0, -7.5, 0x1.0p-3}, {}}},
    {"section_typed", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 6, "x", INT16S, DTYPE_INT16); },
     {6, "x", DTYPE_INT16, 1, 1, {}, {-3}, {}}},
    {"section_typedVector", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 7, "x", UINT8S, 4, DTYPE_UINT8); },
     {7, "x", DTYPE_UINT8, 4, 1, {}, {9, 255, 0, 17}, {}}},
    {"section_typedMatrix", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 8, "x", INT32S, 3, 2, DTYPE_INT32); },
     {8, "x", DTYPE_INT32, 3, 2, {}, {-100000, 2, 3, 4, 5, 6}, {}}},
    {"section_splitVector", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 9, "s", SPLIT_RE, SPLIT_IM, 2, CSINGLE); },
     {9, "s", CSINGLE, 2, 1, {}, {1.5, -2.0}, {0.25, 4.0}}},
    {"section_splitMatrix", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 10, "s", SPLIT_RE_D, SPLIT_IM_D, 3, 1, CDOUBLE); },
     {10, "s", CDOUBLE, 3, 1, {}, {1.0, 2.0, 3.0}, {-1.0, -2.0, -3.0}}},
    {"section_splitMatrixRealNullImag", true, [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 10, "s", SPLIT_RE_D, nullptr, 1, 2, DTYPE_DOUBLE); },
     {10, "s", DTYPE_DOUBLE, 1, 2, {}, {1.0, 2.0}, {}}},
};
// clang-format on

void PrintTo(const ReachesHostRow& row, std::ostream* out) {
  *out << row.label;
}

// GoogleTest builds a new fixture object for each row, so every test starts with its own host and
// an empty list of calls.
class ReachesHost : public testing::TestWithParam<ReachesHostRow> {
 protected:
  ScriptedHost host{kobFunction};
};

// Makes the row's call once, then reads back what the scripted host recorded and compares it field
// by field.
TEST_P(ReachesHost, HostReceivesKindNameValueWordAndShape) {
  const ReachesHostRow& row = GetParam();
  // 1 is the success result. The test stops here on any other, since the checks below would only
  // repeat that failure.
  ASSERT_EQ(row.write(host.record()), 1);
  EXPECT_EQ(host.errorMessage(), nullptr);

  std::vector<ServiceCall> texts = host.serviceCalls(Service::WriteText);
  std::vector<ServiceCall> pairs = host.serviceCalls(Service::WriteNameValue);
  if (row.section) {
    // One setting in a section makes exactly three calls: opening text, setting, closing text.
    // Asserting the count first also makes front() and back() valid.
    ASSERT_EQ(host.serviceCalls().size(), 3u);
    EXPECT_EQ(host.serviceCalls().front().text, OPEN);
    EXPECT_EQ(host.serviceCalls().back().text, CLOSE);
  } else {
    // A pair written on its own must not bring any section text with it.
    EXPECT_TRUE(texts.empty());
  }
  // Must stop the test when it fails, because the next line indexes the first element.
  ASSERT_EQ(pairs.size(), 1u);
  const ServiceCall& call = pairs[0];
  const Expected& want = row.expected;
  EXPECT_EQ(call.kind, want.kind);
  EXPECT_EQ(call.text, want.name);
  EXPECT_EQ(call.dataTypeWord, want.dataTypeWord);
  EXPECT_EQ(call.rows, want.rows);
  EXPECT_EQ(call.cols, want.cols);
  // For the empty shapes these three lists are all empty, so a shape of 0 by 0 also proves that no
  // element was read.
  EXPECT_EQ(call.valueCopy.texts, want.texts);
  EXPECT_EQ(call.valueCopy.real, want.real);
  EXPECT_EQ(call.valueCopy.imag, want.imag);
  // The pointer is checked apart from the contents, because empty contents alone cannot tell a
  // null value from a pointer to no elements.
  if (want.nullValue)
    EXPECT_EQ(call.value, nullptr);
  else
    EXPECT_NE(call.value, nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, ReachesHost, testing::ValuesIn(REACHES_HOST),
                         [](const auto& row) { return std::string(row.param.label); });

// A setting the writer refuses: result 0, the message, nothing reaches the host.
struct RefusedRow {
  const char* label;
  WriterCall write;
  // The rows also fix the order of the checks. Kind -1 with an empty name and null value reports
  // the kind, a null name is reported before a null value, and a column count of -1 before a null
  // value. A matrix of 0 by 3 or 2 by 0 is refused, although 0 by 0 is accepted.
  const char* message;
};

// clang-format off
const RefusedRow REFUSED[] = {
    {"kindMinus1", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, -1, "", nullptr); }, PAIR_KIND},
    {"kind11", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 11, "n", "abc"); }, PAIR_KIND},
    {"emptyNameValidValue", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 0, "", "abc"); }, PAIR_NAME},
    {"nullNameBeforeNullValue", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 6, nullptr, nullptr, DTYPE_UINT8); }, PAIR_NAME},
    {"listLengthMinus1", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 2, "l", LIST_ITEMS, -1); }, PAIR_SHAPE},
    {"matrixColsMinus1BeforeNullValue", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 8, "m", nullptr, DTYPE_INT32, 2, -1); }, PAIR_SHAPE},
    {"matrix0x3", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 5, "m", DOUBLES, DTYPE_DOUBLE, 0, 3); }, PAIR_SHAPE},
    {"splitMatrix2x0", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 10, "m", &COMPLEX_SPLIT, CSINGLE, 2, 0); }, PAIR_SHAPE},
    {"nullText", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 1, "t", nullptr); }, PAIR_VALUE},
    {"nullDouble", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 3, "d", nullptr, DTYPE_DOUBLE); }, PAIR_VALUE},
    {"nullMatrix2x2", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 5, "m", nullptr, DTYPE_DOUBLE, 2, 2); }, PAIR_VALUE},
    {"nullSplitValue", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 9, "s", nullptr, DTYPE_DOUBLE, 2); }, PAIR_VALUE},
    {"splitNullRealParts", [](BlockRecord* S) {
       // The imaginary parts are valid and the word is real, so the null real pointer is the one
       // possible cause of the refusal.
       static const SplitValue noReal = {nullptr, SPLIT_IM_D};
       return ssWriteDQENameValuePair(S, 10, "s", &noReal, DTYPE_DOUBLE, 1, 3); }, PAIR_VALUE},
    {"splitComplexNullImagParts", [](BlockRecord* S) { return ssWriteDQENameValuePair(S, 9, "s", &REAL_SPLIT, CDOUBLE, 3); }, PAIR_VALUE},
    {"sectionSplitComplexNullImagParts", [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 9, "s", SPLIT_RE_D, nullptr, 3, CDOUBLE); }, PAIR_VALUE},
};
// clang-format on

void PrintTo(const RefusedRow& row, std::ostream* out) {
  *out << row.label;
}

class Refused : public testing::TestWithParam<RefusedRow> {
 protected:
  ScriptedHost host{kobFunction};
};

// Runs each refused call against a host that has not been told to fail, so the result 0 comes from
// the writer's own checks.
TEST_P(Refused, StoresItsMessageAndWritesNoSetting) {
  const RefusedRow& row = GetParam();
  EXPECT_EQ(row.write(host.record()), 0);
  ASSERT_NE(host.errorMessage(), nullptr);
  EXPECT_STREQ(host.errorMessage(), row.message);
  // Looks at name-value calls alone, because a section may already have sent its opening text when
  // it meets the bad setting.
  EXPECT_TRUE(host.serviceCalls(Service::WriteNameValue).empty());
}

INSTANTIATE_TEST_SUITE_P(Checks, Refused, testing::ValuesIn(REFUSED),
                         [](const auto& row) { return std::string(row.param.label); });

// What a section leaves in the host's record: the service calls in order
// (the text of a WriteText call, the name of a WriteNameValue call).
struct Step {
  Service service;
  std::string text;
  // Compares service and text together, which lets the test check a whole sequence of steps with
  // one vector comparison.
  bool operator==(const Step&) const = default;
};
// Lets GoogleTest print a mismatched step as its service name and quoted text instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Step& step) {
  return out << plenvask::kit::serviceName(step.service) << "(\"" << step.text << "\")";
}

// Together with pair below, keeps the expected sequences in the table short enough to read as a
// list of calls.
Step text(const char* t) {
  return {Service::WriteText, t};
}
Step pair(const char* name) {
  return {Service::WriteNameValue, name};
}

// One section call under a scripted host. The call, its result, its stored message and the order
// of service calls are checked together, since a failure must leave all of them consistent.
struct SectionRow {
  const char* label;
  // Sets the results the host will give, so it has to run before write.
  void (*prepare)(ScriptedHost& host);
  WriterCall write;
  // A host failure comes back with the host's own number, such as 7 or 5. A setting the writer
  // refuses gives 0 with a message; a count of zero or less gives 0 without one.
  int32_t result;
  const char* message;  // null: none stored
  // A setting the host fails is listed, as its call was made; one the writer refuses is not. With
  // "b" failed by the host the steps end at pair("b"), with "b" of kind 11 they end at pair("a").
  // Neither has the closing text.
  std::vector<Step> steps;
};

// Leaves the host as constructed, which answers 1 to each call; the row with three settings
// depends on that.
void hostAccepts(ScriptedHost&) {}

// clang-format off
const SectionRow SECTIONS[] = {
    {"threeSettingsInOrder", hostAccepts,
     [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 3, 1, "a", "x", 3, "b", 1.0, 6, "c", UINT8S, DTYPE_UINT8); },
     1, nullptr, {text(OPEN), pair("a"), pair("b"), pair("c"), text(CLOSE)}},
    {"countZeroWritesNothing", hostAccepts,
     [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 0, 1, "a", "x"); },
     0, nullptr, {}},
    {"countMinus1WritesNothing", hostAccepts,
     [](BlockRecord* S) { return ssWriteDQEParamSettings(S, -1, 1, "a", "x"); },
     0, nullptr, {}},
    {"secondKind11", hostAccepts,
     [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 3, 1, "a", "x", 11, "b", "y", 1, "c", "z"); },
     0, SECTION_KIND, {text(OPEN), pair("a")}},
    {"secondKindMinus1", hostAccepts,
     [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 2, 0, "a", "x", -1, "b", "y"); },
     0, SECTION_KIND, {text(OPEN), pair("a")}},
    {"secondNameEmpty", hostAccepts,
     [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 3, 1, "a", "x", 4, "", DOUBLES, 2, 1, "c", "z"); },
     0, PAIR_NAME, {text(OPEN), pair("a")}},
    {"openingTextRefused",
     [](ScriptedHost& host) { host.setService(Service::WriteText, true, 0); },
     [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 2, 1, "a", "x", 1, "b", "y"); },
     0, nullptr, {text(OPEN)}},
    {"firstSettingHostFails7",
     [](ScriptedHost& host) { host.setService(Service::WriteNameValue, true, 7); },
     [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 2, 1, "a", "x", 1, "b", "y"); },
     7, nullptr, {text(OPEN), pair("a")}},
    {"secondSettingHostFails0",
     [](ScriptedHost& host) { host.queueServiceResults(Service::WriteNameValue, {1, 0}); },
     [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 3, 1, "a", "x", 1, "b", "y", 1, "c", "z"); },
     0, nullptr, {text(OPEN), pair("a"), pair("b")}},
    {"closingTextHostFails5",
     [](ScriptedHost& host) { host.queueServiceResults(Service::WriteText, {1, 5}); },
     [](BlockRecord* S) { return ssWriteDQEParamSettings(S, 1, 1, "a", "x"); },
     5, nullptr, {text(OPEN), pair("a"), text(CLOSE)}},
};
// clang-format on

void PrintTo(const SectionRow& row, std::ostream* out) {
  *out << row.label;
}

class Section : public testing::TestWithParam<SectionRow> {
 protected:
  ScriptedHost host{kobFunction};
};

// Covers the full run and a stop at each stage: the opening text, the first or a later setting,
// and the closing text.
TEST_P(Section, WritesUpToTheFirstFailureAndReturnsItsResult) {
  const SectionRow& row = GetParam();
  row.prepare(host);
  EXPECT_EQ(row.write(host.record()), row.result);
  // Failures reported by the host leave the message null, so the caller can tell them from the
  // writer's refusals even when both return 0.
  if (row.message == nullptr)
    EXPECT_EQ(host.errorMessage(), nullptr);
  else
    EXPECT_STREQ(host.errorMessage(), row.message);
  std::vector<Step> steps;
  // Reduces each recorded call to its service and text, in the order received; values and shapes
  // are left to the ReachesHost rows.
  for (const ServiceCall& call : host.serviceCalls()) steps.push_back({call.service, call.text});
  EXPECT_EQ(steps, row.steps);
}

INSTANTIATE_TEST_SUITE_P(ParamSettings, Section, testing::ValuesIn(SECTIONS),
                         [](const auto& row) { return std::string(row.param.label); });

// Host results other than 1 come back unchanged and store no message.
class HostResult : public testing::TestWithParam<int32_t> {
 protected:
  ScriptedHost host{kobFunction};
};

// The single recorded call must hold the same text, trailing newline included, whether the host
// accepts it or not.
TEST_P(HostResult, TextPassesTheTextAndReturnsTheHostsResult) {
  host.setService(Service::WriteText, true, GetParam());
  EXPECT_EQ(ssWriteDQEText(host.record(), "any text\n"), GetParam());
  EXPECT_EQ(host.errorMessage(), nullptr);
  ASSERT_EQ(host.serviceCalls().size(), 1u);
  EXPECT_EQ(host.serviceCalls()[0].text, "any text\n");
}

TEST_P(HostResult, NameValuePairReturnsTheHostsResult) {
  host.setService(Service::WriteNameValue, true, GetParam());
  // The setting itself is valid, so any result other than 1 can only come from the host.
  EXPECT_EQ(ssWriteDQENameValuePair(host.record(), 4, "v", DOUBLES, DTYPE_DOUBLE, 2), GetParam());
  EXPECT_EQ(host.errorMessage(), nullptr);
  // One call even after a failure: the writer does not try again.
  EXPECT_EQ(host.serviceCalls(Service::WriteNameValue).size(), 1u);
}

// 1 is success; 0, 7 and -3 show that zero, positive and negative failures are neither merged nor
// remapped.
INSTANTIATE_TEST_SUITE_P(Results, HostResult, testing::Values(1, 0, 7, -3), [](const auto& result) {
  // A minus sign is not allowed in a GoogleTest name, so -3 becomes "resultMinus3" and 7 becomes
  // "result7".
  return "result" + std::string(result.param < 0 ? "Minus" : "") +
         std::to_string(result.param < 0 ? -result.param : result.param);
});

}  // namespace
