// The host's array and report libraries answer what the plug-in asks of them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kit/host_arrays.h"
#include "plenvask/kob.h"
#include "plenvask/qy.h"

namespace {

using plenvask::kit::Array;
using plenvask::kit::makeArray;
using plenvask::kit::makeDoubleMatrix;

struct ArrayQuestionCase {
  const char* name;
  size_t rows, cols;
  QyClass cls;
  bool complex, sparse;
  bool numeric, isDouble, hasPr;
};

class ArrayQuestions : public testing::TestWithParam<ArrayQuestionCase> {};

TEST_P(ArrayQuestions, AnswerFromShapeClassAndFlags) {
  const ArrayQuestionCase& c = GetParam();
  Array array = makeArray(c.rows, c.cols, c.cls, c.complex, c.sparse);
  EXPECT_EQ(qyGetM(array.get()), c.rows) << c.name;
  EXPECT_EQ(qyGetN(array.get()), c.cols) << c.name;
  EXPECT_EQ(qyGetNumberOfElements(array.get()), c.rows * c.cols) << c.name;
  EXPECT_EQ(qyIsComplex(array.get()), c.complex) << c.name;
  EXPECT_EQ(qyIsSparse(array.get()), c.sparse) << c.name;
  EXPECT_EQ(qyIsNumeric(array.get()), c.numeric) << c.name;
  EXPECT_EQ(qyIsDouble(array.get()), c.isDouble) << c.name;
  EXPECT_EQ(qyGetPr(array.get()) != nullptr, c.hasPr) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ArrayQuestions,
    testing::Values(
        ArrayQuestionCase{"double", 2, 3, QY_CLASS_DOUBLE, false, false, true, true, true},
        ArrayQuestionCase{"complex", 1, 1, QY_CLASS_DOUBLE, true, false, true, true, true},
        ArrayQuestionCase{"sparse", 1, 1, QY_CLASS_DOUBLE, false, true, true, true, true},
        ArrayQuestionCase{"empty", 0, 0, QY_CLASS_DOUBLE, false, false, true, true, false},
        ArrayQuestionCase{"single", 1, 1, QY_CLASS_SINGLE, false, false, true, false, false},
        ArrayQuestionCase{"int8", 1, 1, QY_CLASS_INT8, false, false, true, false, false},
        ArrayQuestionCase{"uint32", 1, 1, QY_CLASS_UINT32, false, false, true, false, false},
        ArrayQuestionCase{"logical", 1, 1, QY_CLASS_LOGICAL, false, false, false, false, false},
        ArrayQuestionCase{"char", 1, 4, QY_CLASS_CHAR, false, false, false, false, false}),
    [](const testing::TestParamInfo<ArrayQuestionCase>& p) { return p.param.name; });

TEST(ArrayValues, DoubleMatrixHoldsValuesColumnByColumn) {
  Array array = makeDoubleMatrix(2, 2, {1.0, 2.0, 3.0, 4.0});
  const double* values = qyGetPr(array.get());
  EXPECT_EQ(values[1], 2.0);
  EXPECT_EQ(values[2], 3.0);
}

TEST(ArrayValues, InfAndNaNQuestions) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(qyIsInf(inf));
  EXPECT_TRUE(qyIsInf(-inf));
  EXPECT_FALSE(qyIsInf(std::nan("")));
  EXPECT_TRUE(qyIsNaN(std::nan("")));
  EXPECT_FALSE(qyIsNaN(0.0));
}

TEST(MemoryScopes, ClosingAScopeReclaimsItsMemoryAndArrays) {
  QyScope* scope = qyOpenScope();
  void* block = qyCalloc(16, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(static_cast<double*>(block)[15], 0.0);
  ArrayHandle matrix = qyCreateDoubleMatrix(38, 1, QY_REAL);
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(qyGetPr(matrix)[37], 0.0);
  EXPECT_EQ(qyScopeSize(scope), 2u);
  qyCloseScope(scope);  // LeakSanitizer and valgrind would report anything left
}

TEST(MemoryScopes, DetachedArrayOutlivesItsScope) {
  QyScope* scope = qyOpenScope();
  ArrayHandle matrix = qyCreateDoubleMatrix(1, 1, QY_REAL);
  qyDetachArray(matrix);
  EXPECT_EQ(qyScopeSize(scope), 0u);
  qyCloseScope(scope);
  qyGetPr(matrix)[0] = 5.0;
  qyDestroyArray(matrix);
}

TEST(MemoryScopes, CallocRefusesAnOverflowingSize) {
  EXPECT_EQ(qyCalloc(SIZE_MAX / 2, 4), nullptr);
}

// Entries driven through kobCallEntry.
void raisingEntry(int32_t, ArrayHandle[], int32_t, const ArrayHandle[]) {
  char buffer[64] = "raised from the plug-in's stack";
  kobErrMsgTxt(buffer);
}
void warningEntry(int32_t, ArrayHandle[], int32_t, const ArrayHandle[]) {
  kobWarnMsgTxt("first");
  kobWarnMsgTxt("second");
}
void nestingEntry(int32_t, ArrayHandle[], int32_t, const ArrayHandle[]) {
  char inner[64];
  const int raised = kobCallEntry(raisingEntry, 0, nullptr, 0, nullptr, inner, sizeof inner);
  if (raised == 1 && std::string(inner) == "raised from the plug-in's stack") kobErrMsgTxt("outer");
}
void leakingEntry(int32_t, ArrayHandle[], int32_t, const ArrayHandle[]) {
  qyCalloc(1000, 1);
  kobErrMsgTxt("after an allocation");
}

TEST(ErrorReports, RaisedTextReturnsToTheCallingHost) {
  char text[KOB_MAX_ERROR_TEXT];
  EXPECT_EQ(kobCallEntry(raisingEntry, 0, nullptr, 0, nullptr, text, sizeof text), 1);
  EXPECT_STREQ(text, "raised from the plug-in's stack");
}

TEST(ErrorReports, RaisedTextIsCutToTheCallersBuffer) {
  char text[8];
  EXPECT_EQ(kobCallEntry(raisingEntry, 0, nullptr, 0, nullptr, text, sizeof text), 1);
  EXPECT_STREQ(text, "raised ");
}

TEST(ErrorReports, NestedCallsReturnToTheirOwnHost) {
  char text[64];
  EXPECT_EQ(kobCallEntry(nestingEntry, 0, nullptr, 0, nullptr, text, sizeof text), 1);
  EXPECT_STREQ(text, "outer");
  EXPECT_EQ(kobCallEntry(warningEntry, 0, nullptr, 0, nullptr, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

TEST(ErrorReports, MemoryOfARaisingCallIsReclaimedWithItsScope) {
  QyScope* scope = qyOpenScope();
  EXPECT_EQ(kobCallEntry(leakingEntry, 0, nullptr, 0, nullptr, nullptr, 0), 1);
  EXPECT_EQ(qyScopeSize(scope), 1u);
  qyCloseScope(scope);
}

TEST(WarningReports, ReachTheInstalledHandlerInOrder) {
  std::string seen;
  auto handler = [](void* context, const char* text) {
    *static_cast<std::string*>(context) += std::string(text) + ";";
  };
  kobSetWarningHandler(handler, &seen, nullptr, nullptr);
  EXPECT_EQ(kobCallEntry(warningEntry, 0, nullptr, 0, nullptr, nullptr, 0), 0);
  kobSetWarningHandler(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(seen, "first;second;");
}

}  // namespace
