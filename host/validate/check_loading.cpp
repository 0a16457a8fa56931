// Loading: the library loads with every symbol bound, exports kobFunction and
// nothing else, and refuses, with an error, a copy loaded under another name.
#include <algorithm>

#include "kit/block_host.h"
#include "sim/engine/plugin_library.h"
#include "validate/checks.h"
#include "validate/library_copy.h"
#include "validate/library_image.h"

namespace plenvask::validate {

namespace {

// Loads the block's library, compares its exported symbols with the single permitted name, then
// loads a renamed copy that the block has to refuse at initialisation. The first step that fails
// decides the result, so the copy is tried only once the library itself has loaded and its symbols
// are in order.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The initialisation call of a copy named otherName; empty when it refused.
std::string renamedCopyProblem(const CheckContext& context, const std::string& otherName) {
  // Declared before library and so destroyed after it: the copy outlasts the library loaded from
  // it.
  const LibraryCopy copy(context.blockPath, otherName + ".so");
  const LoadedLibrary library(copy.path());
  // A copy that does not load is a problem, not a refusal: the refusal has to come from the
  // initialisation call.
  if (!library.loaded() || library.entry() == nullptr)
    return "a copy named " + otherName + " does not load: " + library.error();
  kit::BlockHost host(library.entry(), sim::pluginNameOf(copy.path()));
  std::vector<kit::Array> params;
  for (double value : context.params) params.push_back(kit::makeScalar(value));
  host.setParams(std::move(params));
  const kit::InitOutcome outcome = host.initialise();
  // A refusal may be an error raised with a text or a message stored without raising. An error
  // raised with no text fails the check, and so does a call that does neither.
  if (outcome.raised && !outcome.raisedText.empty()) return {};
  if (outcome.raised) return "a copy named " + otherName + " is refused without a text";
  if (outcome.hasErrorMessage) return {};
  return "a copy named " + otherName + " is accepted by the initialisation call";
}

}  // namespace

CheckResult checkLoading(const CheckContext& context) {
  const LoadedLibrary library(context.blockPath);
  if (!library.loaded()) return failed("dlopen with RTLD_NOW fails: " + library.error());
  if (library.entry() == nullptr) return failed("the library has no kobFunction");
  std::string error;
  const std::optional<std::vector<std::string>> exports = exportedSymbols(context.blockPath, error);
  if (!exports) return failed("cannot read the symbols of the library: " + error);
  std::vector<std::string> others;
  for (const std::string& name : *exports)
    if (name != "kobFunction") others.push_back(name);
  if (!others.empty())
    return failed("the library exports " + std::to_string(others.size()) +
                  (others.size() == 1 ? " symbol" : " symbols") +
                  " besides kobFunction: " + joined(others));
  // For a block named gain the copy is gain_renamed.so, and the host passes the name taken from
  // that path.
  const std::string otherName = context.blockName + "_renamed";
  const std::string problem = renamedCopyProblem(context, otherName);
  if (!problem.empty()) return failed(problem);
  return passed("exports kobFunction only; a copy named " + otherName + " is refused");
}

}  // namespace plenvask::validate
