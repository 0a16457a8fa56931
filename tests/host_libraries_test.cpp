// The host's array and report libraries answer what the plug-in asks of them.
#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "kit/host_arrays.h"
#include "plenvask/kob.h"
#include "plenvask/qy.h"

namespace {

using plenvask::kit::Array;
using plenvask::kit::makeArray;
using plenvask::kit::makeDoubleMatrix;

// Checks the array and report libraries through their C functions, with no block involved. A table
// of shapes and classes drives the query functions, and the scope tests count what an open scope
// still owns as arrays are created, detached and destroyed. The report tests run small entries
// that raise or warn, through kobCallEntry or through return points armed directly with setjmp.
// Scopes, return points and the warning handler stay in force across calls, so the tests close,
// pop or uninstall what they set up.
struct ArrayQuestionCase {
  const char* name;
  size_t rows, cols;
  QyClass cls;
  bool complex, sparse;
  // The expected answers. hasPr is whether qyGetPr gives a pointer at all: the table expects one
  // only for double arrays that hold an element, so the 0-by-0 double and the single row both
  // expect null.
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
  // With 2 rows, element (r, c) sits at r + 2 * c: index 1 is the second row of the first column,
  // and index 2 starts the second column.
  EXPECT_EQ(values[1], 2.0);
  EXPECT_EQ(values[2], 3.0);
}

TEST(ArrayValues, InfAndNaNQuestions) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(qyIsInf(inf));
  EXPECT_TRUE(qyIsInf(-inf));
  // NaN does not count as infinite, so code that must catch every non-finite value has to ask both
  // questions.
  EXPECT_FALSE(qyIsInf(std::nan("")));
  EXPECT_TRUE(qyIsNaN(std::nan("")));
  EXPECT_FALSE(qyIsNaN(0.0));
}

TEST(MemoryScopes, ClosingAScopeReclaimsItsMemoryAndArrays) {
  QyScope* scope = qyOpenScope();
  void* block = qyCalloc(16, 8);
  ASSERT_NE(block, nullptr);
  // Index 15 is the last of the 16 eight-byte elements, so the zero fill must reach the end of the
  // block.
  EXPECT_EQ(static_cast<double*>(block)[15], 0.0);
  ArrayHandle matrix = qyCreateDoubleMatrix(38, 1, QY_REAL);
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(qyGetPr(matrix)[37], 0.0);
  // One entry for the block and one for the matrix, however much storage the matrix needs for its
  // 38 values.
  EXPECT_EQ(qyScopeSize(scope), 2u);
  qyCloseScope(scope);  // LeakSanitizer and valgrind would report anything left
}

TEST(MemoryScopes, DetachedArrayOutlivesItsScope) {
  QyScope* scope = qyOpenScope();
  ArrayHandle matrix = qyCreateDoubleMatrix(1, 1, QY_REAL);
  qyDetachArray(matrix);
  EXPECT_EQ(qyScopeSize(scope), 0u);
  qyCloseScope(scope);
  // The write comes after the scope has closed on purpose: had the scope still owned the matrix,
  // this would touch reclaimed memory. Once detached, the array is the caller's to destroy.
  qyGetPr(matrix)[0] = 5.0;
  qyDestroyArray(matrix);
}

TEST(MemoryScopes, ArraysLeaveTheirScopeFromAnyPlaceInIt) {
  QyScope* scope = qyOpenScope();
  ArrayHandle first = qyCreateDoubleMatrix(1, 1, QY_REAL);
  ArrayHandle middle = qyCreateDoubleMatrix(2, 1, QY_REAL);
  ArrayHandle last = qyCreateDoubleMatrix(3, 1, QY_REAL);
  void* block = qyCalloc(3, 8);
  qyDestroyArray(middle);
  qyDetachArray(first);
  // Four entries less the destroyed middle and the detached first leave the last matrix and the
  // block. Neither removal took the newest entry, so unlinking must work at any position.
  EXPECT_EQ(qyScopeSize(scope), 2u);
  qyDestroyArray(last);
  EXPECT_EQ(qyScopeSize(scope), 1u);
  EXPECT_EQ(static_cast<double*>(block)[2], 0.0);
  qyCloseScope(scope);
  qyDestroyArray(first);
}

TEST(MemoryScopes, CallocMemoryIsAlignedForAnyType) {
  QyScope* scope = qyOpenScope();
  // None of these sizes is a multiple of 16, a common value of alignof(std::max_align_t), so
  // blocks packed end to end would lose their alignment.
  for (size_t bytes : {1u, 8u, 24u, 100u})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(qyCalloc(bytes, 1)) % alignof(std::max_align_t), 0u)
        << bytes;
  qyCloseScope(scope);
}

TEST(MemoryScopes, CallocRefusesAnOverflowingSize) {
  // The product wraps around to SIZE_MAX - 3. The answer must be null, not a raise or a block of
  // the wrapped size.
  EXPECT_EQ(qyCalloc(SIZE_MAX / 2, 4), nullptr);
}

// Entries driven through kobCallEntry.
void raisingEntry(int32_t, ArrayHandle[], int32_t, const ArrayHandle[]) {
  // The text lives in this frame, which the raise abandons, so it must be copied out before the
  // jump for the host to read it.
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
  // Raises "outer" only if the inner raise came back here with its own text; otherwise the entry
  // returns normally and its caller sees 0. The temporary string is destroyed before the raise,
  // which would skip its destructor.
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
  // Eight bytes hold seven characters and the terminator, so the cut falls just after the space.
  EXPECT_STREQ(text, "raised ");
}

TEST(ErrorReports, NestedCallsReturnToTheirOwnHost) {
  char text[64];
  EXPECT_EQ(kobCallEntry(nestingEntry, 0, nullptr, 0, nullptr, text, sizeof text), 1);
  EXPECT_STREQ(text, "outer");
  EXPECT_EQ(kobCallEntry(warningEntry, 0, nullptr, 0, nullptr, text, sizeof text), 0);
  // The buffer still held "outer" from the call before; a call that does not raise must empty it.
  EXPECT_STREQ(text, "");
}

TEST(ErrorReports, MemoryOfARaisingCallIsReclaimedWithItsScope) {
  QyScope* scope = qyOpenScope();
  EXPECT_EQ(kobCallEntry(leakingEntry, 0, nullptr, 0, nullptr, nullptr, 0), 1);
  // kobCallEntry also accepts a null buffer. It frees nothing itself: the entry's 1000 bytes stay
  // with the scope opened around the call until that scope closes.
  EXPECT_EQ(qyScopeSize(scope), 1u);
  qyCloseScope(scope);
}

// A host's own return point, armed once for a run of calls.
struct HostPoint {
  char text[64] = "";
  KobReturnPoint point{};
  // The point refers to this object's own buffer, so a copy would still write into the original.
  // Keep the object in place while its point is pushed.
  HostPoint() {
    point.errorText = text;
    point.errorTextSize = sizeof text;
  }
};

void countingEntry(int32_t, ArrayHandle[], int32_t, const ArrayHandle[]) {}

TEST(ReturnPoints, ARaiseEndsOnlyItsCallAndTheRunGoesOn) {
  HostPoint host;
  const KobEntry calls[] = {countingEntry, raisingEntry, nestingEntry, countingEntry};
  volatile int next = 0, raised = 0;
  std::string texts;
  // Pushed once for the whole run: a raise leaves the point in place, so only the setjmp is
  // repeated.
  kobPushReturnPoint(&host.point);
  // Armed again after each raise; nothing that changes between the arming
  // and a raise lives in a register.
  while (next < 4) {
    if (setjmp(host.point.jump) != 0) {
      raised = raised + 1;
      texts += std::string(host.text) + ";";
      continue;
    }
    while (next < 4) {
      const int call = next;
      // Advanced before the call, so that a raise resumes with the following entry instead of
      // repeating the same one forever. Calls 1 and 2 raise; the nested raise inside call 2 is
      // caught by its own kobCallEntry, so only "outer" arrives here.
      next = call + 1;
      calls[call](-1, nullptr, 0, nullptr);
    }
  }
  kobPopReturnPoint(&host.point);
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(texts, "raised from the plug-in's stack;outer;");
}

TEST(ReturnPoints, PoppingAPointRemovesThePointsLeftInsideIt) {
  HostPoint outer, left, inner;
  volatile int reached = 0;
  kobPushReturnPoint(&outer.point);
  if (setjmp(outer.point.jump) == 0) {
    kobPushReturnPoint(&left.point);
    kobPushReturnPoint(&inner.point);
    // Removes inner along with left, so the raise below must land on outer. Neither left nor inner
    // was armed with setjmp, so a jump to one of them would be undefined.
    kobPopReturnPoint(&left.point);
    raisingEntry(-1, nullptr, 0, nullptr);
  } else {
    reached = 1;
  }
  kobPopReturnPoint(&outer.point);
  EXPECT_EQ(reached, 1);
  EXPECT_STREQ(outer.text, "raised from the plug-in's stack");
  EXPECT_STREQ(inner.text, "");
  char text[8];
  EXPECT_EQ(kobCallEntry(raisingEntry, 0, nullptr, 0, nullptr, text, sizeof text), 1);
}

TEST(WarningReports, ReachTheInstalledHandlerInOrder) {
  std::string seen;
  auto handler = [](void* context, const char* text) {
    *static_cast<std::string*>(context) += std::string(text) + ";";
  };
  kobSetWarningHandler(handler, &seen, nullptr, nullptr);
  EXPECT_EQ(kobCallEntry(warningEntry, 0, nullptr, 0, nullptr, nullptr, 0), 0);
  // The handler holds the address of a local string, so it must be uninstalled before the test
  // returns.
  kobSetWarningHandler(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(seen, "first;second;");
}

}  // namespace
