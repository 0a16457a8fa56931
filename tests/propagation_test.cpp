// Propagation stores each proposed attribute, carries it across the block and
// refuses what the block cannot take: non-running outputs are one row with a
// value per input column, running outputs have the input's dimensions, the
// reset port is a scalar, and the data ports share one floating-point type.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "block_slots.h"
#include "entry/plenvask.h"
#include "kit/block_host.h"
#include "scripted_host.h"

namespace {

using plenvask::test::ScriptedHost;
using plenvask::kit::CallOutcome;
using plenvask::kit::Dims;
using plenvask::kit::Service;

// The same text is expected in both directions: when an input is proposed against a sized output,
// and when an output is proposed against a sized input.
constexpr const char* DIMS_MISMATCH =
    "Input port dimensions are not valid based on the current output port dimensions.";
// Expected when output dimensions arrive while the data input's frame attribute is still open,
// because whether the output shapes the input depends on that attribute.
constexpr const char* FRAME_DATA_FIRST =
    "Frame data should have been propagated prior to dimension data.";
constexpr const char* RESET_NOT_SCALAR = "Reset port must be a scalar.";
// Also expected for a reset port given 9 or -1, although that port takes uint8 and boolean as well
// as the floating types.
constexpr const char* DATA_TYPES =
    "Port data types must be either single- or double-precision floating point.";
constexpr const char* COMPLEX_PORT = "Invalid port index for running mode complex propagation.";

// A block after set-up: every width, dimension and frame attribute open.
class Propagation : public testing::Test {
 protected:
  // Installs the methods but does not run set-up, so that each test can choose its mode through
  // setUpBlock first.
  Propagation() : host(kobFunction) { installBlockMethods(host.record()); }

  // The parameters must be in place before mdlSetUpSizes, which reads them to decide how many
  // inputs to declare. A reset port needs both flags, as the non-running block ignores the third
  // parameter. Clearing the log at the end lets later counts cover propagation calls alone,
  // without those set-up made.
  void setUpBlock(bool running, bool resetPort) {
    host.setParamValues({0, running ? 1.0 : 0.0, resetPort ? 1.0 : 0.0});
    mdlSetUpSizes(host.record());
    ASSERT_EQ(host.errorMessage(), nullptr);
    host.clearServiceCalls();
  }

  CallOutcome proposeFrame(int32_t port, int32_t frame) {
    return host.callWithValue(FLAG_INPUT_FRAME_DATA, port, frame);
  }
  CallOutcome proposeInputDims(int32_t port, const Dims& dims) {
    return host.callWithDims(FLAG_INPUT_DIMS, port, dims);
  }
  // Port 0 is fixed here because the block declares a single output.
  CallOutcome proposeOutputDims(const Dims& dims) {
    return host.callWithDims(FLAG_OUTPUT_DIMS, 0, dims);
  }

  ScriptedHost host;
};

// ---- complexity ----

TEST_F(Propagation, DataInputComplexityIsStoredAndTheOutputStaysReal) {
  setUpBlock(true, true);
  EXPECT_EQ(host.callWithValue(FLAG_INPUT_COMPLEXITY, 0, CPLX_YES).errorMessage, "");
  EXPECT_EQ(host.input(0).complexSignal, CPLX_YES);
  EXPECT_EQ(host.output(0).complexSignal, CPLX_NO);
}

// Set-up leaves the reset port at CPLX_NO, so finding that value after the refused CPLX_YES shows
// that the proposal was turned down before the store.
TEST_F(Propagation, ResetPortComplexityIsRefusedAndNotStored) {
  setUpBlock(true, true);
  EXPECT_EQ(host.callWithValue(FLAG_INPUT_COMPLEXITY, 1, CPLX_YES).errorMessage, COMPLEX_PORT);
  EXPECT_EQ(host.input(1).complexSignal, CPLX_NO);
}

// ---- frame attributes ----

// The two frameData bits of an attributes word: 3 open, 1 frames, 0 samples.
constexpr uint32_t OPEN = 3, FRAMES = 1, SAMPLES = 0;
// The field sits one bit higher in an input word than in an output word: bits 3-4 against bits
// 2-3. Mixing up the shifts would read or overwrite a neighbouring field.
constexpr int INPUT_SHIFT = 3, OUTPUT_SHIFT = 2;
// Moves the field down to bits 0-1 and masks off the rest. An input word ending in 0xFA gives 0xFA
// >> 3 = 0x1F, and 0x1F & 3 = 3, which is open.
uint32_t frameBits(uint32_t attributes, int shift) {
  return (attributes >> shift) & 3u;
}

// One frame proposal with the output's state before it and both fields after it. The input's field
// is not prepared, since set-up leaves it open.
struct FrameCase {
  const char* label;
  int32_t port;
  int32_t proposed;
  uint32_t outputBefore;  // the output's frameData bits before the call
  uint32_t inputAfter, outputAfter;
};

class FrameData : public Propagation, public testing::WithParamInterface<FrameCase> {};

// Proposes a frame attribute to one input and checks three things: the input's own field, whether
// the output followed, and that no other bit of either word moved.
TEST_P(FrameData, IsStoredAndCarriedToAnOpenOutputOnly) {
  const FrameCase& c = GetParam();
  // Both flags are on so that port 1 exists for the reset port case.
  setUpBlock(true, true);
  // Held by reference, so the checks after the call read what the block wrote and not an earlier
  // copy.
  uint32_t& outputWord = host.output(0).attributes;
  // Clears the two bits before putting in the wanted state, since an OR alone could not turn 3
  // into 1 or 0. A low byte of 0xFD becomes 0xF1 for samples and 0xF5 for frames.
  outputWord = (outputWord & ~(3u << OUTPUT_SHIFT)) | (c.outputBefore << OUTPUT_SHIFT);
  // Both remainders are taken before the proposal, so a store that replaced the whole word instead
  // of its two bits would show up below.
  const uint32_t otherInputBits = host.input(c.port).attributes & ~(3u << INPUT_SHIFT);
  const uint32_t otherOutputBits = outputWord & ~(3u << OUTPUT_SHIFT);

  EXPECT_EQ(proposeFrame(c.port, c.proposed).errorMessage, "") << c.label;
  EXPECT_EQ(frameBits(host.input(c.port).attributes, INPUT_SHIFT), c.inputAfter) << c.label;
  EXPECT_EQ(frameBits(outputWord, OUTPUT_SHIFT), c.outputAfter) << c.label;
  EXPECT_EQ(host.input(c.port).attributes & ~(3u << INPUT_SHIFT), otherInputBits) << c.label;
  EXPECT_EQ(outputWord & ~(3u << OUTPUT_SHIFT), otherOutputBits) << c.label;
  // A proposal to the reset port must not spill over to the data input, whose field therefore
  // still reads 3 as set-up left it.
  if (c.port == 1) {
    EXPECT_EQ(frameBits(host.input(0).attributes, INPUT_SHIFT), OPEN) << c.label;
  }
}

// A proposal other than the inherited marker is cut to its low bit, so 2 stores 0 (samples) and 3
// stores 1 (frames). The value 3 therefore cannot reopen the field. A settled output keeps its
// state even where it then differs from the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameData,
    testing::Values(FrameCase{"FramesOnOpenOutput", 0, FRAMES_YES, OPEN, FRAMES, FRAMES},
                    FrameCase{"SamplesOnOpenOutput", 0, FRAMES_NO, OPEN, SAMPLES, SAMPLES},
                    FrameCase{"SettledOutputKeepsSamples", 0, FRAMES_YES, SAMPLES, FRAMES, SAMPLES},
                    FrameCase{"SettledOutputKeepsFrames", 0, FRAMES_NO, FRAMES, SAMPLES, FRAMES},
                    FrameCase{"TwoIsItsLowBit", 0, 2, OPEN, SAMPLES, SAMPLES},
                    FrameCase{"ThreeIsItsLowBit", 0, 3, OPEN, FRAMES, FRAMES},
                    FrameCase{"InheritedStaysOpen", 0, FRAMES_INHERITED, OPEN, OPEN, OPEN},
                    FrameCase{"ResetPortOnly", 1, FRAMES_YES, OPEN, FRAMES, OPEN}),
    [](const auto& p) { return std::string(p.param.label); });

// ---- non-running shapes ----

struct ShapeCase {
  // Becomes the suffix of the test's name, so it must be unique within its table and hold only
  // letters, digits and underscores.
  const char* label;
  int32_t frame;
  Dims input;
  Dims output;  // the output that fits the input
  Dims misfit;  // an output that does not
};

// Frame1x5 and Row1x5 differ only in the frame attribute. As a frame, each of the five columns is
// a channel and the output is 1x5; as samples, the row is one channel of five values and the
// output is 1x1. Several misfits have the right number of elements but the wrong number of
// dimensions, such as a 1x1 matrix where a vector of one is due.
const ShapeCase NON_RUNNING_SHAPES[] = {
    {"OneDimensional", FRAMES_NO, Dims::vector(8), Dims::vector(1), Dims::matrix(1, 1)},
    {"OneDimensionalFrame", FRAMES_YES, Dims::vector(8), Dims::vector(1), Dims::vector(8)},
    {"Frame64x4", FRAMES_YES, Dims::matrix(64, 4), Dims::matrix(1, 4), Dims::matrix(64, 4)},
    {"Frame1x5", FRAMES_YES, Dims::matrix(1, 5), Dims::matrix(1, 5), Dims::matrix(1, 1)},
    {"Matrix4x3", FRAMES_NO, Dims::matrix(4, 3), Dims::matrix(1, 3), Dims::matrix(1, 4)},
    {"Column6x1", FRAMES_NO, Dims::matrix(6, 1), Dims::matrix(1, 1), Dims::matrix(6, 1)},
    {"Row1x5", FRAMES_NO, Dims::matrix(1, 5), Dims::matrix(1, 1), Dims::matrix(1, 5)},
    {"Scalar1x1", FRAMES_NO, Dims::matrix(1, 1), Dims::matrix(1, 1), Dims::vector(1)},
};

class NonRunningShape : public Propagation, public testing::WithParamInterface<ShapeCase> {
 protected:
  // The frame attribute goes first because the output shape of a row depends on it, and because
  // output dimensions proposed before it are refused.
  void SetUp() override {
    setUpBlock(false, false);
    proposeFrame(0, GetParam().frame);
  }
};

// Only the input is proposed; the output's dimensions must then have been derived and set by the
// block itself.
TEST_P(NonRunningShape, InputSizesAnOpenOutputAsOneRowPerColumn) {
  const ShapeCase& c = GetParam();
  EXPECT_EQ(proposeInputDims(0, c.input).errorMessage, "") << c.label;
  EXPECT_EQ(host.inputDims(0), c.input) << c.label;
  EXPECT_EQ(host.outputDims(0), c.output) << c.label << ": got " << toString(host.outputDims(0));
}

// A non-running output says nothing about the number of input rows: 1x3 fits a 4x3 input as well
// as a 9x3 one. The input therefore has to stay open until its own proposal arrives.
TEST_P(NonRunningShape, OutputSizedFirstIsAcceptedOnlyWithTheSameShape) {
  const ShapeCase& c = GetParam();
  ASSERT_EQ(proposeOutputDims(c.output).errorMessage, "") << c.label;
  EXPECT_EQ(host.inputDims(0), Dims::dynamic()) << c.label << ": the output does not shape it";
  EXPECT_EQ(proposeInputDims(0, c.input).errorMessage, "") << c.label;
  EXPECT_EQ(host.outputDims(0), c.output) << c.label;
}

// The misfit passes at first because there is no input shape to compare it with yet. The conflict
// surfaces at the input's proposal, and by then both sets of dimensions are stored and remain so.
TEST_P(NonRunningShape, OutputSizedFirstWithAnotherShapeIsRefused) {
  const ShapeCase& c = GetParam();
  ASSERT_EQ(proposeOutputDims(c.misfit).errorMessage, "") << c.label;
  EXPECT_EQ(proposeInputDims(0, c.input).errorMessage, DIMS_MISMATCH) << c.label;
  EXPECT_EQ(host.inputDims(0), c.input) << c.label << ": the host's dimensions stay";
  EXPECT_EQ(host.outputDims(0), c.misfit) << c.label;
}

// The input has already sized the output here, so the first proposal repeats the existing shape
// and the second contradicts it.
TEST_P(NonRunningShape, OutputProposedAfterTheInputMustFitIt) {
  const ShapeCase& c = GetParam();
  ASSERT_EQ(proposeInputDims(0, c.input).errorMessage, "") << c.label;
  EXPECT_EQ(proposeOutputDims(c.output).errorMessage, "") << c.label;
  EXPECT_EQ(proposeOutputDims(c.misfit).errorMessage, DIMS_MISMATCH) << c.label;
  EXPECT_EQ(host.inputDims(0), c.input) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Shapes, NonRunningShape, testing::ValuesIn(NON_RUNNING_SHAPES),
                         [](const auto& p) { return std::string(p.param.label); });

// ---- running shapes ----

const ShapeCase RUNNING_SHAPES[] = {
    {"Matrix3x4", FRAMES_NO, Dims::matrix(3, 4), Dims::matrix(3, 4), Dims::matrix(4, 3)},
    {"Matrix3x4AsVector", FRAMES_NO, Dims::matrix(3, 4), Dims::matrix(3, 4), Dims::vector(12)},
    {"OneDimensional", FRAMES_NO, Dims::vector(5), Dims::vector(5), Dims::matrix(5, 1)},
    {"Frame64x4", FRAMES_YES, Dims::matrix(64, 4), Dims::matrix(64, 4), Dims::matrix(1, 4)},
};

// Runs each shape with the reset port present, so the dimensions passed between the data ports are
// checked on a block with two inputs.
class RunningShape : public Propagation, public testing::WithParamInterface<ShapeCase> {
 protected:
  void SetUp() override {
    setUpBlock(true, true);
    proposeFrame(0, GetParam().frame);
  }
};

// Running statistics yield a value for each sample, so the output copies rows, columns and number
// of dimensions instead of shrinking to one row.
TEST_P(RunningShape, InputGivesAnOpenOutputItsOwnDimensions) {
  const ShapeCase& c = GetParam();
  EXPECT_EQ(proposeInputDims(0, c.input).errorMessage, "") << c.label;
  EXPECT_EQ(host.outputDims(0), c.output) << c.label << ": got " << toString(host.outputDims(0));
}

// The output is sized through the host and not by proposeOutputDims, because for sample-based
// cases such a proposal would size the input too. The second half proposes the same input again,
// so only the changed output can cause the refusal.
TEST_P(RunningShape, OutputAlreadySizedMustHaveTheInputsDimensions) {
  const ShapeCase& c = GetParam();
  host.setOutputDims(0, c.output);
  EXPECT_EQ(proposeInputDims(0, c.input).errorMessage, "") << c.label;
  host.setOutputDims(0, c.misfit);
  EXPECT_EQ(proposeInputDims(0, c.input).errorMessage, DIMS_MISMATCH) << c.label;
}

// Comparing widths would not be enough: a vector of 12 has as many elements as a 3x4 matrix and
// must still be refused.
TEST_P(RunningShape, OutputProposedAfterTheInputMustFitIt) {
  const ShapeCase& c = GetParam();
  ASSERT_EQ(proposeInputDims(0, c.input).errorMessage, "") << c.label;
  EXPECT_EQ(proposeOutputDims(c.output).errorMessage, "") << c.label;
  EXPECT_EQ(proposeOutputDims(c.misfit).errorMessage, DIMS_MISMATCH) << c.label;
  EXPECT_EQ(host.inputDims(0), c.input) << c.label << ": the input is not reshaped";
}

INSTANTIATE_TEST_SUITE_P(Shapes, RunningShape, testing::ValuesIn(RUNNING_SHAPES),
                         [](const auto& p) { return std::string(p.param.label); });

// ---- output sized first ----

struct OutputFirstCase {
  const char* label;
  bool running;
  int32_t frame;
  // True when the input must take over the 3x4 proposed to the output, false when it must stay
  // open.
  bool inputTakesOutputDims;
};

class OutputFirst : public Propagation, public testing::WithParamInterface<OutputFirstCase> {};

// Going backwards, from output to input, needs both conditions: running mode and samples. With
// frames the input stays open even in running mode, although its dimensions must equal the
// output's once they are proposed.
TEST_P(OutputFirst, ShapesOnlyARunningSampleBasedInput) {
  const OutputFirstCase& c = GetParam();
  setUpBlock(c.running, false);
  proposeFrame(0, c.frame);
  // Accepted in each mode while the input is open, even for the non-running block, whose output
  // would have to be a single row once the input is known.
  EXPECT_EQ(proposeOutputDims(Dims::matrix(3, 4)).errorMessage, "") << c.label;
  EXPECT_EQ(host.outputDims(0), Dims::matrix(3, 4)) << c.label;
  EXPECT_EQ(host.inputDims(0), c.inputTakesOutputDims ? Dims::matrix(3, 4) : Dims::dynamic())
      << c.label;
}

INSTANTIATE_TEST_SUITE_P(Modes, OutputFirst,
                         testing::Values(OutputFirstCase{"RunningSamples", true, FRAMES_NO, true},
                                         OutputFirstCase{"RunningFrames", true, FRAMES_YES, false},
                                         OutputFirstCase{"NonRunningSamples", false, FRAMES_NO,
                                                         false}),
                         [](const auto& p) { return std::string(p.param.label); });

// No frame proposal is made, so the field is still open from set-up. The output's dimensions are
// stored before that is checked, which is why they survive the error, while the input is not
// reached.
TEST_F(Propagation, OutputDimsBeforeTheInputsFrameDataAreRefusedButKept) {
  setUpBlock(true, false);
  EXPECT_EQ(proposeOutputDims(Dims::matrix(3, 4)).errorMessage, FRAME_DATA_FIRST);
  EXPECT_EQ(host.outputDims(0), Dims::matrix(3, 4));
  EXPECT_EQ(host.inputDims(0), Dims::dynamic());
}

// When the host turns down a dimension call, the method returns quietly and leaves any report to
// the host, so both proposals expect an empty message. The single SetInputDims call comes from the
// first proposal.
TEST_F(Propagation, RefusedHostDimensionsEndTheMethodWithoutAMessage) {
  setUpBlock(true, false);
  proposeFrame(0, FRAMES_NO);
  // The service remains available but returns 0, which the block takes as a refusal.
  host.setService(Service::SetOutputDims, true, 0);
  EXPECT_EQ(proposeInputDims(0, Dims::matrix(3, 4)).errorMessage, "");
  EXPECT_EQ(proposeOutputDims(Dims::matrix(3, 4)).errorMessage, "");
  EXPECT_EQ(host.serviceCalls(Service::SetInputDims).size(), 1u)
      << "a refused output proposal does not reach the input";
}

// ---- the reset port ----

struct ResetDimsCase {
  const char* label;
  Dims dims;
  bool accepted;
};

class ResetPortDims : public Propagation, public testing::WithParamInterface<ResetDimsCase> {};

// The test is on the number of elements and not on the number of dimensions, so a vector of one
// and a 1x1 matrix both pass. Refused shapes can be read back as well, since storing comes before
// the check.
TEST_P(ResetPortDims, AcceptOneElementOnlyAndNeverReachTheOutput) {
  const ResetDimsCase& c = GetParam();
  // The reset port is declared only for a running block with its flag on.
  setUpBlock(true, true);
  EXPECT_EQ(proposeInputDims(1, c.dims).errorMessage, c.accepted ? "" : RESET_NOT_SCALAR)
      << c.label;
  EXPECT_EQ(host.inputDims(1), c.dims) << c.label << ": the host's dimensions are stored";
  EXPECT_EQ(host.outputDims(0), Dims::dynamic()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ResetPortDims,
                         testing::Values(ResetDimsCase{"Vector1", Dims::vector(1), true},
                                         ResetDimsCase{"Matrix1x1", Dims::matrix(1, 1), true},
                                         ResetDimsCase{"Vector3", Dims::vector(3), false},
                                         ResetDimsCase{"Matrix1x3", Dims::matrix(1, 3), false}),
                         [](const auto& p) { return std::string(p.param.label); });

// ---- port indices ----

constexpr const char* PORT_INDEX = "Invalid port index for port attribute propagation.";

// A port index past the block's ports is refused before any port record is
// touched.
struct PortIndexCase {
  const char* label;
  int flag;
  // With two inputs and one output, 2 is the first index past the inputs and 1 the first past the
  // outputs.
  int32_t port;
  bool dims;  // the value is a dimensions proposal
};

class PortIndices : public Propagation, public testing::WithParamInterface<PortIndexCase> {};

// The index is checked ahead of the proposed value, so the same message is due whichever attribute
// is being proposed.
TEST_P(PortIndices, OutsideTheBlocksPortsAreRefused) {
  const PortIndexCase& c = GetParam();
  setUpBlock(true, true);
  CallOutcome outcome = c.dims ? host.callWithDims(c.flag, c.port, Dims::vector(2))
                               : host.callWithValue(c.flag, c.port, 1);
  EXPECT_EQ(outcome.errorMessage, PORT_INDEX);
  // The log was emptied after set-up, so a count of zero means that the refused call asked nothing
  // of the host.
  EXPECT_EQ(host.serviceCalls().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortIndices,
    testing::Values(PortIndexCase{"FramePastInputs", FLAG_INPUT_FRAME_DATA, 2, false},
                    PortIndexCase{"FrameNegative", FLAG_INPUT_FRAME_DATA, -1, false},
                    PortIndexCase{"InputDimsPastInputs", FLAG_INPUT_DIMS, 2, true},
                    PortIndexCase{"OutputDimsPastOutputs", FLAG_OUTPUT_DIMS, 1, true},
                    PortIndexCase{"InputTypePastInputs", FLAG_INPUT_DATA_TYPE, 7, false}),
    [](const auto& p) { return std::string(p.param.label); });

// ---- data types ----

constexpr int32_t UNSET = 42;  // a marker no proposal uses

struct TypeCase {
  const char* label;
  int flag;
  int32_t port;
  int32_t dtype;
  const char* message;  // "" when accepted
  // The types expected on the three ports afterwards, with UNSET for a port the call must leave
  // alone.
  int32_t dataInput, resetPort, output;
};

class DataTypes : public Propagation, public testing::WithParamInterface<TypeCase> {};

// An accepted type on either data port is written to both, while one on the reset port stays
// there. A refused type changes none of the three.
TEST_P(DataTypes, DataPortsShareAFloatingTypeAndTheResetPortKeepsItsOwn) {
  const TypeCase& c = GetParam();
  setUpBlock(true, true);
  // Set-up leaves the ports at the host's default type, double, so without the marker a proposal
  // of double that stored nothing would look like a success.
  host.input(0).dataType = host.input(1).dataType = host.output(0).dataType = UNSET;
  EXPECT_EQ(host.callWithValue(c.flag, c.port, c.dtype).errorMessage, c.message) << c.label;
  EXPECT_EQ(host.input(0).dataType, c.dataInput) << c.label;
  EXPECT_EQ(host.input(1).dataType, c.resetPort) << c.label;
  EXPECT_EQ(host.output(0).dataType, c.output) << c.label;
}

// The type proposal for the output does not look at its port index: 5 is accepted and sets both
// data ports, unlike the indices refused in the cases above. An input type with index 7 is refused
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataTypes,
    testing::Values(
        TypeCase{"InputSingle", 113, 0, DTYPE_SINGLE, "", DTYPE_SINGLE, UNSET, DTYPE_SINGLE},
        TypeCase{"InputDouble", 113, 0, DTYPE_DOUBLE, "", DTYPE_DOUBLE, UNSET, DTYPE_DOUBLE},
        TypeCase{"OutputSingle", 114, 0, DTYPE_SINGLE, "", DTYPE_SINGLE, UNSET, DTYPE_SINGLE},
        TypeCase{"OutputPortIndexIgnored", 114, 5, DTYPE_DOUBLE, "", DTYPE_DOUBLE, UNSET,
                 DTYPE_DOUBLE},
        TypeCase{"InputUint8", 113, 0, DTYPE_UINT8, DATA_TYPES, UNSET, UNSET, UNSET},
        TypeCase{"InputNegative", 113, 0, -1, DATA_TYPES, UNSET, UNSET, UNSET},
        TypeCase{"OutputUint8", 114, 0, DTYPE_UINT8, DATA_TYPES, UNSET, UNSET, UNSET},
        TypeCase{"OutputBoolean", 114, 0, DTYPE_BOOLEAN, DATA_TYPES, UNSET, UNSET, UNSET},
        TypeCase{"ResetUint8", 113, 1, DTYPE_UINT8, "", UNSET, DTYPE_UINT8, UNSET},
        TypeCase{"ResetDouble", 113, 1, DTYPE_DOUBLE, "", UNSET, DTYPE_DOUBLE, UNSET},
        TypeCase{"ResetBoolean", 113, 1, DTYPE_BOOLEAN, "", UNSET, DTYPE_BOOLEAN, UNSET},
        TypeCase{"ResetUnknownNine", 113, 1, 9, DATA_TYPES, UNSET, UNSET, UNSET},
        TypeCase{"ResetNegative", 113, 1, -1, DATA_TYPES, UNSET, UNSET, UNSET}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
