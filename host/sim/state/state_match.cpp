// The comparison of a saved state with a session's: the block, its
// parameters, its ports and times, and its work vectors, in this order.
#include "sim/state/state_match.h"

#include <cstring>
#include <tuple>

#include "sim/base/number_text.h"
#include "sim/engine/plugin_library.h"

namespace plenvask::sim {

namespace {

// Decides whether a saved state fits the current run by describing each setting of both as text
// and passing the pairs to one collector, which keeps the first pair that differs. The order of
// the add calls therefore decides which difference the user reads, and later calls change nothing
// once one is held. Step count, work vector contents, the check's state and column names are not
// compared. firstDifference returns the text, empty for a match, and checkSavedBlock compares just
// the block's name and throws.
class Differences {
 public:
  // Keeps the first pair of texts that differ.
  void add(const std::string& saved, const std::string& here, bool differ = false) {
    // An empty first_ means no difference so far, and the joining words keep a stored one from
    // being empty. Counts of 3 and 2 give "3 work vectors; this run has 2 work vectors". With
    // differ set, the pair counts even if both texts read the same.
    if (first_.empty() && (differ || saved != here)) first_ = saved + "; this run has " + here;
  }
  const std::string& first() const { return first_; }

 private:
  std::string first_;
};

// Uses the front end's spelling when the profile names this index. With no profile, or no name for
// it, the place is counted from 1, so index 2 reads "parameter 3".
std::string paramSetting(const BlockProfile* profile, const Spelling& spelling, size_t index,
                         double value) {
  if (profile != nullptr)
    for (const NamedParam& param : profile->namedParams())
      if (param.index == index) return spelling.param(param, formatDouble(value));
  return "parameter " + std::to_string(index + 1) + " " + formatDouble(value);
}

std::string blockSetting(const std::string& name) {
  return "the block " + name;
}

std::string typed(const char* what, int32_t dataType) {
  return std::string(what) + dataTypeName(dataType);
}

// This text is also what gets compared, so a property left out of it would go unnoticed.
std::string workVector(size_t k, const SavedWorkVector& v) {
  return "work vector " + std::to_string(k) + " '" + v.name + "' of width " +
         std::to_string(v.width) + ", type " + dataTypeName(v.dataType) +
         (v.complex ? ", complex" : "");
}

void compareParams(const SavedState& saved, const SavedState& here, const BlockProfile* profile,
                   const Spelling& spelling, Differences& differs) {
  differs.add(std::to_string(saved.params.size()) + " dialog parameters",
              std::to_string(here.params.size()) + " dialog parameters");
  // Stops at the shorter list. If the counts differ, that has already been recorded above and is
  // what gets reported.
  for (size_t i = 0; i < saved.params.size() && i < here.params.size(); ++i)
    // Bit for bit: a NaN parameter is the same NaN.
    if (std::memcmp(&saved.params[i], &here.params[i], sizeof(double)) != 0)
      differs.add(paramSetting(profile, spelling, i, saved.params[i]),
                  paramSetting(profile, spelling, i, here.params[i]), true);
}

void comparePorts(const SavedState& saved, const SavedState& here, const Spelling& spelling,
                  Differences& differs) {
  const auto shape = [](const char* what, const kit::Dims& dims) {
    return std::string(what) + toString(dims);
  };
  differs.add(shape("a data input of shape ", saved.dataDims),
              shape("a data input of shape ", here.dataDims));
  const auto frames = [](bool f) { return f ? "frame-based input" : "sample-based input"; };
  differs.add(frames(saved.frames), frames(here.frames));
  const auto complex = [](bool c) { return c ? "complex input" : "real input"; };
  differs.add(complex(saved.complex), complex(here.complex));
  differs.add(typed("data of type ", saved.dataType), typed("data of type ", here.dataType));
  const auto reset = [](bool r) { return r ? "a reset input" : "no reset input"; };
  differs.add(reset(saved.hasReset), reset(here.hasReset));
  // The types matter only when both sides have a reset input. If just one has it, the line above
  // has recorded that.
  if (saved.hasReset && here.hasReset)
    differs.add(typed("a reset input of type ", saved.resetType),
                typed("a reset input of type ", here.resetType));
  // Unlike the parameters, the two times are compared by their formatted text.
  differs.add(spelling.setting("--sample-time", formatDouble(saved.sampleTime)),
              spelling.setting("--sample-time", formatDouble(here.sampleTime)));
  differs.add(spelling.setting("--offset", formatDouble(saved.offsetTime)),
              spelling.setting("--offset", formatDouble(here.offsetTime)));
  differs.add(shape("an output of shape ", saved.outputDims),
              shape("an output of shape ", here.outputDims));
  differs.add(typed("an output of type ", saved.outputType),
              typed("an output of type ", here.outputType));
}

}  // namespace

// The block's name comes first because the parameters after it have a meaning only for the same
// block. The profile may be null.
std::string firstDifference(const SavedState& saved, const SavedState& here,
                            const BlockProfile* profile, const Spelling& spelling) {
  Differences differs;
  differs.add(blockSetting(saved.blockName), blockSetting(here.blockName));
  differs.add("a block of record version " + std::to_string(saved.recordVersion),
              "a block of record version " + std::to_string(here.recordVersion));
  compareParams(saved, here, profile, spelling, differs);
  comparePorts(saved, here, spelling, differs);
  differs.add(std::to_string(saved.work.size()) + " work vectors",
              std::to_string(here.work.size()) + " work vectors");
  // Work vectors are matched by place, so the same vectors declared in another order count as a
  // difference.
  for (size_t k = 0; k < saved.work.size() && k < here.work.size(); ++k)
    differs.add(workVector(k, saved.work[k]), workVector(k, here.work[k]));
  // A check cannot start in the middle of a run; one may stop there.
  if (here.accuracyCheck && !saved.accuracyCheck)
    differs.add(spelling.setting("--no-accuracy-check", ""), "the accuracy check");
  return differs.first();
}

// Builds the error without throwing it, which is left to the caller.
InputError stateRefusal(const std::string& name, const std::string& difference) {
  return InputError(name + ": the state was saved with " + difference);
}

// Needs no session, just the saved name and the path, from which pluginNameOf derives the name to
// compare. Returns quietly when they agree.
void checkSavedBlock(const std::string& savedBlock, const std::string& blockPath,
                     const std::string& name) {
  Differences differs;
  differs.add(blockSetting(savedBlock), blockSetting(pluginNameOf(blockPath)));
  if (!differs.first().empty()) throw stateRefusal(name, differs.first());
}

}  // namespace plenvask::sim
