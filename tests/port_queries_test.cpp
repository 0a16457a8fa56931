// The port queries answer from the port records alone and never read a
// dimension a port does not have; the setters send the host the shape asked
// for, or report success when the host has no dimension service.
#include "helpers/port_queries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "entry/plenvask.h"
#include "helpers/dims_setters.h"
#include "kit/block_host.h"
#include "scripted_host.h"

namespace {

using plenvask::test::ScriptedHost;
using plenvask::kit::Dims;
using plenvask::kit::Service;

constexpr uint32_t FRAME_BITS_SHIFT = 3;  // an input's frameData, bits 3-4
constexpr uint32_t OPEN = 3, FRAMES = 1, SAMPLES = 0;

// Expected answers, in the order of the fields below.
struct InputCase {
  const char* label;
  Dims dims;
  uint32_t frameBits;
  bool dynSized, oneDim, multiDim, scalar, row, column, fullMatrix, frameUnset, frameBased;
  int32_t rows, cols;
};

class InputQueries : public testing::TestWithParam<InputCase> {
 protected:
  InputQueries() : host(kobFunction) { host.setNumInputPorts(2); }
  ScriptedHost host;
};

TEST_P(InputQueries, AnswerFromTheInputRecord) {
  const InputCase& c = GetParam();
  // Port 1 holds the case, so that a query reading port 0 instead shows.
  host.setInputDims(1, c.dims);
  // 0xFFFFFFE7 has every bit set except 3 and 4, which then take frameBits: FRAMES gives
  // 0xFFFFFFEF. With the other bits all ones, a query that wrongly takes them in can be caught.
  host.input(1).attributes = 0xFFFFFFE7u | (c.frameBits << FRAME_BITS_SHIFT);
  const BlockRecord* S = host.record();

  EXPECT_EQ(isInputDynSized(S, 1), c.dynSized) << c.label;
  EXPECT_EQ(isInput1D(S, 1), c.oneDim) << c.label;
  EXPECT_EQ(isInputMultiDim(S, 1), c.multiDim) << c.label;
  EXPECT_EQ(isInputScalar(S, 1), c.scalar) << c.label;
  EXPECT_EQ(isInputRowVector(S, 1), c.row) << c.label;
  EXPECT_EQ(isInputColVector(S, 1), c.column) << c.label;
  EXPECT_EQ(isInputFullMatrix(S, 1), c.fullMatrix) << c.label;
  EXPECT_EQ(isInputFrameDataUnset(S, 1), c.frameUnset) << c.label;
  EXPECT_EQ(isInputFrameBased(S, 1), c.frameBased) << c.label;
  // No case expects -99, so an output that getInputRowsCols leaves unwritten shows up.
  int32_t rows = -99, cols = -99;
  getInputRowsCols(S, 1, &rows, &cols);
  EXPECT_EQ(rows, c.rows) << c.label << ": rows";
  EXPECT_EQ(cols, c.cols) << c.label << ": cols";
}

// Rows and columns depend on the frame data: a 1 by 5 row stays 1 by 5 when frame based but is
// answered as 5 by 1 otherwise, also while the frame data is open. Frame bits of 2 count as open
// just as 3 does. One-dimensional ports answer their width by 1, an open port -1 by 1, and 2x3x4
// answers its first two dimensions. A 1 by 1 port is a scalar and neither row, column nor full
// matrix.
INSTANTIATE_TEST_SUITE_P(
    Shapes, InputQueries,
    testing::Values(InputCase{"Scalar1x1", Dims::matrix(1, 1), SAMPLES, false, false, true, true,
                              false, false, false, false, false, 1, 1},
                    InputCase{"Scalar1x1Frames", Dims::matrix(1, 1), FRAMES, false, false, true,
                              true, false, false, false, false, true, 1, 1},
                    InputCase{"Row1x5", Dims::matrix(1, 5), SAMPLES, false, false, true, false,
                              true, false, false, false, false, 5, 1},
                    InputCase{"Row1x5Frames", Dims::matrix(1, 5), FRAMES, false, false, true, false,
                              true, false, false, false, true, 1, 5},
                    InputCase{"Column6x1", Dims::matrix(6, 1), SAMPLES, false, false, true, false,
                              false, true, false, false, false, 6, 1},
                    InputCase{"Matrix4x3", Dims::matrix(4, 3), SAMPLES, false, false, true, false,
                              false, false, true, false, false, 4, 3},
                    InputCase{"Frame64x4", Dims::matrix(64, 4), FRAMES, false, false, true, false,
                              false, false, true, false, true, 64, 4},
                    InputCase{"Vector7", Dims::vector(7), SAMPLES, false, true, false, false, false,
                              false, false, false, false, 7, 1},
                    InputCase{"Vector7Frames", Dims::vector(7), FRAMES, false, true, false, false,
                              false, false, false, false, true, 7, 1},
                    InputCase{"Vector1", Dims::vector(1), SAMPLES, false, true, false, true, false,
                              false, false, false, false, 1, 1},
                    InputCase{"Matrix4x3FrameDataOpen", Dims::matrix(4, 3), OPEN, false, false,
                              true, false, false, false, true, true, false, 4, 3},
                    InputCase{"Row1x5FrameDataOpen", Dims::matrix(1, 5), OPEN, false, false, true,
                              false, true, false, false, true, false, 5, 1},
                    InputCase{"HighFrameBitAloneIsOpen", Dims::matrix(1, 5), 2, false, false, true,
                              false, true, false, false, true, false, 5, 1},
                    InputCase{"Open", Dims::dynamic(), FRAMES, true, false, false, false, false,
                              false, false, false, true, -1, 1},
                    InputCase{"ThreeDims2x3x4", Dims{24, 3, {2, 3, 4}}, SAMPLES, false, false, true,
                              false, false, false, true, false, false, 2, 3}),
    [](const auto& p) { return std::string(p.param.label); });

struct CompareCase {
  const char* label;
  Dims input, output;
  bool sameDims, rowOfCols;
};

class OutputComparisons : public testing::TestWithParam<CompareCase> {};

TEST_P(OutputComparisons, CompareTheOutputWithTheInput) {
  const CompareCase& c = GetParam();
  ScriptedHost host(kobFunction);
  host.setNumInputPorts(1);
  host.setNumOutputPorts(1);
  host.setInputDims(0, c.input);
  host.setOutputDims(0, c.output);
  EXPECT_EQ(isOutputSameDimsAsInput(host.record(), 0, 0), c.sameDims) << c.label;
  EXPECT_EQ(isOutputRowOfInputCols(host.record(), 0, 0), c.rowOfCols) << c.label;
}

// sameDims covers the whole shape. rowOfCols asks for a first output dimension of 1 and a second
// equal to the input's columns, so 6x4 goes with 1x4 but not with 4x1 or a vector of 4. A vector
// input counts as one column, which makes a vector of width 1 its match. Two ports of width 5
// without dimensions are the same but no such row, and so are two open ports.
INSTANTIATE_TEST_SUITE_P(
    Shapes, OutputComparisons,
    testing::Values(
        CompareCase{"Vector8ToVector1", Dims::vector(8), Dims::vector(1), false, true},
        CompareCase{"Vector8ToVector8", Dims::vector(8), Dims::vector(8), true, false},
        CompareCase{"Matrix6x4To1x4", Dims::matrix(6, 4), Dims::matrix(1, 4), false, true},
        CompareCase{"Matrix6x4To4x1", Dims::matrix(6, 4), Dims::matrix(4, 1), false, false},
        CompareCase{"Matrix6x4ToVector4", Dims::matrix(6, 4), Dims::vector(4), false, false},
        CompareCase{"Matrix6x4To6x4", Dims::matrix(6, 4), Dims::matrix(6, 4), true, false},
        CompareCase{"Matrix3x4To4x3", Dims::matrix(3, 4), Dims::matrix(4, 3), false, false},
        CompareCase{"ThirdDimensionIgnoredForRows", Dims{24, 3, {2, 3, 4}}, Dims{3, 3, {1, 3, 1}},
                    false, true},
        CompareCase{"ThirdDimensionComparedForSame", Dims{24, 3, {2, 3, 4}}, Dims{24, 3, {2, 3, 4}},
                    true, false},
        CompareCase{"NoDimensionsOnEitherSide", Dims{5, 0, {}}, Dims{5, 0, {}}, true, false},
        CompareCase{"BothOpen", Dims::dynamic(), Dims::dynamic(), true, false}),
    [](const auto& p) { return std::string(p.param.label); });

class DimsSetters : public testing::Test {
 protected:
  // With two outputs a test can address port 1 and see that the index is passed on. The ports
  // start open, which the tests of a refused or absent service rely on.
  DimsSetters() : host(kobFunction) { host.setNumOutputPorts(2); }
  // at(0) throws when the host received no call, so a setter that sends nothing fails the test
  // instead of reading past the end.
  Dims sent() const { return host.serviceCalls(Service::SetOutputDims).at(0).dims; }
  ScriptedHost host;
};

TEST_F(DimsSetters, MatrixSendsRowsColsAndTheirProduct) {
  // The host has to receive the width 3 * 4 = 12 along with both dimensions. The last check reads
  // the port back, so it also covers what the host stored.
  EXPECT_EQ(setOutputPortAsMatrix(host.record(), 1, 3, 4), 1);
  EXPECT_EQ(host.serviceCalls(Service::SetOutputDims).at(0).port, 1);
  EXPECT_EQ(sent(), (Dims{12, 2, {3, 4}})) << toString(sent());
  EXPECT_EQ(host.outputDims(1), (Dims{12, 2, {3, 4}}));
}

TEST_F(DimsSetters, MatrixWithAnOpenDimensionSendsAnOpenWidth) {
  // One open dimension leaves the product unknown, so the width goes out as DYN_SIZED while the
  // known row count 1 is kept.
  setOutputPortAsMatrix(host.record(), 0, 1, DYN_SIZED);
  EXPECT_EQ(sent(), (Dims{DYN_SIZED, 2, {1, DYN_SIZED}})) << toString(sent());
}

TEST_F(DimsSetters, VectorSendsOneDimensionOfTheWidth) {
  // A width of 1 must still go out as one dimension, not as a 1 by 1 matrix.
  EXPECT_EQ(setOutputPortAsVector(host.record(), 0, 1), 1);
  EXPECT_EQ(sent(), (Dims{1, 1, {1}})) << toString(sent());
}

TEST_F(DimsSetters, PassUpTheHostsRefusal) {
  // The service is present but answers 0. Both setters return that 0 and the port stays open.
  host.setService(Service::SetOutputDims, true, 0);
  EXPECT_EQ(setOutputPortAsMatrix(host.record(), 0, 3, 4), 0);
  EXPECT_EQ(setOutputPortAsVector(host.record(), 0, 5), 0);
  EXPECT_EQ(host.outputDims(0), Dims::dynamic());
}

TEST_F(DimsSetters, WithoutTheServiceReportSuccessAndLeaveThePort) {
  // Here the service is absent rather than refusing. The setters return 1 although nothing was
  // set, so a result of 1 does not prove that the port has the shape.
  host.setService(Service::SetOutputDims, false);
  EXPECT_EQ(setOutputPortAsMatrix(host.record(), 0, 3, 4), 1);
  EXPECT_EQ(setOutputPortAsVector(host.record(), 0, 5), 1);
  EXPECT_EQ(host.outputDims(0), Dims::dynamic());
}

TEST_F(DimsSetters, DynamicTemplateIsOpen) {
  // numDims is open and dims is null, so code that reads the template must not follow dims before
  // it has set it.
  EXPECT_EQ(DYNAMIC_DIMENSION_TEMPLATE.width, DYN_SIZED);
  EXPECT_EQ(DYNAMIC_DIMENSION_TEMPLATE.numDims, DYN_SIZED);
  EXPECT_EQ(DYNAMIC_DIMENSION_TEMPLATE.dims, nullptr);
  EXPECT_EQ(DYNAMIC_DIMENSION_TEMPLATE.hostDimsInfo, nullptr);
}

TEST_F(DimsSetters, AllOutputDataTypesSetsEveryOutput) {
  // Both outputs are read back, so a loop that stops after the first port is noticed.
  setAllOutputDataTypes(host.record(), DTYPE_SINGLE);
  EXPECT_EQ(host.output(0).dataType, DTYPE_SINGLE);
  EXPECT_EQ(host.output(1).dataType, DTYPE_SINGLE);
}

}  // namespace
