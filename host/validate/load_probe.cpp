// Loading the block's library once in a child process.
#include "validate/load_probe.h"

#include "validate/isolated_run.h"
#include "validate/library_copy.h"

namespace plenvask::validate {

// Opens the library in a child and brings back "1" when its entry was found, "0" otherwise. A
// plain "0" sets no loadingFailure; that is for a child that did not complete or left processes
// behind. Both can hold at once: a library that loads but leaves a process gives loads true and a
// failure.
LoadProbe probeLoading(const std::string& blockPath, unsigned timeoutSeconds) {
  ChildOutcome outcome = runInChild(
      [&blockPath] {
        const LoadedLibrary library(blockPath);
        return std::string(library.entry() != nullptr ? "1" : "0");
      },
      timeoutSeconds);
  LoadProbe probe;
  probe.loads = outcome.completed && outcome.text == "1";
  std::string reason;
  if (!outcome.completed)
    reason = "loading the library " + outcome.ending;
  else if (const int left = outcome.leftBehind + outcome.escaped; left > 0)
    reason = "loading the library left " + std::to_string(left) +
             (left == 1 ? " process" : " processes") + " behind (killed)";
  if (!reason.empty()) {
    const std::string note = writtenNote(outcome);
    probe.loadingFailure = failed(note.empty() ? reason : reason + "; " + note);
  }
  probe.err = std::move(outcome.err);
  return probe;
}

}  // namespace plenvask::validate
