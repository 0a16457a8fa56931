// Messages: every refusal's text lies in the block's read-only data, ends
// within a bound, and a repeated refusal stores the very same pointer.
#include <cstring>

#include "plenvask/host_flags.h"
#include "validate/checks.h"
#include "validate/library_image.h"
#include "validate/refusal_cases.h"

namespace plenvask::validate {

namespace {

// Longest message text looked at.
constexpr size_t MESSAGE_BOUND = 4096;
// A reserved flag, which a block answers with its invalid-flag message.
constexpr int32_t RESERVED_FLAG = 105;

std::string addressText(const void* address) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", address);
  return text;
}

// Why the first and the repeated message of one refusal break the rules;
// empty when they keep them.
std::string messageProblem(const LoadedImage& image, const std::string& what, const char* first,
                           const char* repeated) {
  const size_t readOnly = image.readOnlyBytesFrom(first);
  if (readOnly == 0)
    return what + ": the message at " + addressText(first) +
           " is not in the block's read-only data";
  if (std::memchr(first, '\0', std::min(readOnly, MESSAGE_BOUND)) == nullptr)
    return what + ": the message is not NUL-terminated within " + std::to_string(MESSAGE_BOUND) +
           " bytes";
  if (repeated != first)
    return what + ": the repeated refusal stored " + addressText(repeated) + " instead of " +
           addressText(first);
  return {};
}

}  // namespace

CheckResult checkMessages(const CheckContext& context) {
  const BlockSetup setup = context.blockSetup();
  const std::optional<LoadedImage> image =
      LoadedImage::holding(reinterpret_cast<const void*>(context.entry));
  if (!image) return skipped("the block's loaded image cannot be found");
  const RunResult reference = runSimulation(setup);
  int checked = 0;
  std::vector<RefusalCase> cases;
  {
    BlockInstance instance(setup);
    instance.initialise();
    cases = refusalCases(instance, reference.settled);
    const Outcome first = instance.call(RESERVED_FLAG);
    const Outcome repeated = instance.call(RESERVED_FLAG);
    if (first.message != nullptr) {
      const std::string problem =
          messageProblem(*image, "the reserved flag 105", first.message, repeated.message);
      if (!problem.empty()) return failed(problem);
      ++checked;
    }
  }
  for (const RefusalCase& refusal : cases) {
    BlockInstance instance(setup);
    try {
      prepareWithProposal(instance, refusal, 2);
    } catch (const BlockFailure&) {
      continue;  // a recovery that fails is the refusals check's finding
    }
    const std::vector<Outcome>& probes = instance.probes();
    if (probes.size() < 2 || probes[0].message == nullptr) continue;
    const std::string problem =
        messageProblem(*image, refusal.name, probes[0].message, probes[1].message);
    if (!problem.empty()) return failed(problem);
    ++checked;
  }
  return passed(std::to_string(checked) + " messages are constant texts of the block");
}

}  // namespace plenvask::validate
