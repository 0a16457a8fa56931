// Initialisation: the sizes vector of the host call and of the direct call,
// the record version, and sizing slots that take what portFlags says.
#include "plenvask/host_flags.h"
#include "validate/block_instance.h"
#include "validate/checks.h"

namespace plenvask::validate {

namespace {

// Tests what a block answers to its initialisation call, once through the host and once through
// the bare entry with an empty matrix in the record's place. The host call has to come first,
// since the version word and the sizing slots are read from its record. Each helper returns a text
// that is empty when nothing is wrong, and the steps run until one text is not, so a failure
// reports the earliest problem.
constexpr size_t VERSION_ELEMENT = 19;

// Why a returned sizes vector is not one; empty when it is.
std::string sizesProblem(const std::vector<double>& sizes, const char* call) {
  // The count is compared before the version is read: with fewer than 20 elements, index 19 would
  // lie past the end of the vector.
  if (sizes.size() != SIZES_WORD_COUNT)
    return std::string(call) + " returned " + std::to_string(sizes.size()) +
           " sizes elements instead of " + std::to_string(SIZES_WORD_COUNT);
  if (sizes[VERSION_ELEMENT] != static_cast<double>(BLOCK_RECORD_VERSION))
    return std::string(call) + " returned the version " + std::to_string(sizes[VERSION_ELEMENT]) +
           " instead of " + std::to_string(BLOCK_RECORD_VERSION);
  return {};
}

// The sizing slots hold the kind of method portFlags names: a proposal of
// the data input's shape by that flag is taken as it is.
std::string slotProblem(BlockInstance& instance) {
  BlockRecord* S = instance.record();
  const bool dimsMethods = (S->sizes.portFlags & PORT_FLAG_DIMS_METHODS) != 0;
  if ((S->sizes.portFlags & PORT_FLAG_PRIVATE_PORTS) != 0)
    return "portFlags marks the host's record as a private record (bit 1)";
  // Without this slot filled there is no sizing method to try, and that counts as no problem.
  if (S->mdlSetInputPortDimensionInfo.dims == nullptr) return {};
  const Task frames{Attribute::FrameData, false, 0, {}, {}, {}};
  // A refusal of the frame data leaves as a BlockFailure from require, not as a returned text.
  if (instance.canPropose(frames))
    BlockInstance::require(instance.propose(frames, nullptr), describe(frames));
  const Task dims{Attribute::Dims, false, 0, {}, {}, {}};
  const Outcome outcome = instance.propose(dims, nullptr);
  const char* kind = dimsMethods ? "dimension" : "width";
  if (outcome.raised || outcome.message != nullptr)
    return std::string("portFlags bit 0 says the sizing slots hold ") + kind +
           " methods, and the input's proposal by that flag is refused: " +
           (outcome.raised ? outcome.raisedText : outcome.messageText);
  const SignalSetup& signal = instance.setup().signal;
  // A plain return is not enough, the width must also be in the record: for a signal 4 wide, a
  // method that returns quietly with input 0 at width 1 is reported here.
  if (S->inputPorts[0].width != signal.dims.width)
    return std::string("portFlags bit 0 says the sizing slots hold ") + kind +
           " methods, and a proposal of width " + std::to_string(signal.dims.width) +
           " left input 0 with width " + std::to_string(S->inputPorts[0].width);
  return {};
}

std::string directCallProblem(const CheckContext& context) {
  const kit::Array notARecord = kit::makeDoubleMatrix(0, 0);
  const kit::Array flag = kit::makeScalar(0.0);
  std::vector<kit::Array> params;
  // Holds raw pointers to arrays owned by notARecord, flag and params, which therefore have to
  // live until the call returns. Two block parameters make six arguments: the four fixed ones,
  // then the values in the order of context.params.
  std::vector<const QyArray*> right = {nullptr, notARecord.get(), nullptr, flag.get()};
  for (double value : context.params) {
    params.push_back(kit::makeScalar(value));
    right.push_back(params.back().get());
  }
  const kit::InitOutcome outcome =
      kit::invokeEntry(context.entry, 1, static_cast<int32_t>(right.size()), right);
  if (outcome.raised) return "the direct call without a record raised: " + outcome.raisedText;
  return sizesProblem(outcome.sizes, "the direct call");
}

}  // namespace

CheckResult checkInitialisation(const CheckContext& context) {
  BlockInstance instance(context.blockSetup());
  instance.initialise();
  std::string problem = sizesProblem(instance.sizes(), "the initialisation call");
  if (problem.empty() && instance.record()->sizes.version != BLOCK_RECORD_VERSION)
    problem = "the record's version word holds " + std::to_string(instance.record()->sizes.version);
  if (problem.empty()) problem = slotProblem(instance);
  if (problem.empty()) problem = directCallProblem(context);
  if (!problem.empty()) return failed(problem);
  const bool dimsMethods = (instance.record()->sizes.portFlags & PORT_FLAG_DIMS_METHODS) != 0;
  return passed(std::string("38 sizes and version ") + std::to_string(BLOCK_RECORD_VERSION) +
                "; sizing by " + (dimsMethods ? "dimension" : "width") +
                " methods; the direct call answers too");
}

}  // namespace plenvask::validate
