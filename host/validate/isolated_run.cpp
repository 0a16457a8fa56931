// Work in a child process: its result framed on a pipe, its ending and
// what it wrote turned into text.
#include "validate/isolated_run.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <optional>

namespace plenvask::validate {

namespace {

// The status byte that starts a completed child's text, followed by the
// text's length and a colon.
constexpr char COMPLETED = '+';

// The length lets unframed tell a whole text from one cut short or followed by more bytes: "hello"
// travels as "+5:hello". An empty text still gives "+0:", so a completed child never sends an
// empty result.
std::string framed(const std::string& text) {
  return COMPLETED + std::to_string(text.size()) + ':' + text;
}

// The text of the frame that bytes hold whole and alone; nullopt when they
// hold none or more.
std::optional<std::string> unframed(const std::string& bytes) {
  if (bytes.empty() || bytes[0] != COMPLETED) return std::nullopt;
  const char* end = bytes.data() + bytes.size();
  size_t size = 0;
  // from_chars takes digits only, with no sign or leading space, and reports a number too large
  // for size_t as an error. It stops at the first other character, which must be the colon; the
  // test against end comes first so that a frame ending in its digits is not read past its last
  // byte.
  const std::from_chars_result length = std::from_chars(bytes.data() + 1, end, size);
  if (length.ec != std::errc{} || length.ptr == end || *length.ptr != ':') return std::nullopt;
  const auto at = static_cast<size_t>(length.ptr + 1 - bytes.data());
  // The count must match exactly: "+5:hello" has 8 bytes and its text starts at 3, leaving 5. One
  // byte fewer or more gives nullopt.
  if (bytes.size() - at != size) return std::nullopt;
  return bytes.substr(at, size);
}

std::string signalText(int signal) {
  return std::to_string(signal) + " (" + strsignal(signal) + ")";
}

// Each text continues a sentence begun by the caller ("the check's process ...", "loading the
// library ..."), so it has to start with a verb. Exit status 0 reaches the last line when the
// child sent nothing.
std::string endingOf(const ChildRun& run, unsigned timeoutSeconds) {
  switch (run.ending) {
    case Ending::NotStarted:
      return "could not start: " + run.startError;
    case Ending::OutOfTime:
      return "did not finish within " + std::to_string(timeoutSeconds) + " s";
    case Ending::Stopped:
      return "stopped on signal " + signalText(run.code) + " and was killed";
    case Ending::Signalled:
      return "crashed with signal " + signalText(run.code);
    case Ending::Exited:
      break;
  }
  if (run.code != 0) return "ended with exit status " + std::to_string(run.code);
  return "ended without a result";
}

std::string bytesText(size_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string processesText(int count) {
  return std::to_string(count) + (count == 1 ? " process" : " processes");
}

// inGroup: left in the check's process group; outside: left alive outside it.
std::string leftBehindText(int inGroup, int outside) {
  // At least one count must be positive, which resultOf checks before it calls; with both zero
  // this branch would report "0 processes".
  if (outside == 0)
    return "the block left " + processesText(inGroup) +
           " behind in the check's process group (killed)";
  if (inGroup == 0)
    return "the block left " + processesText(outside) +
           " behind outside the check's process group (killed)";
  return "the block left " + processesText(inGroup + outside) + " behind, " +
         std::to_string(inGroup) + " in the check's process group and " + std::to_string(outside) +
         " outside it (killed)";
}

void append(std::string& detail, const std::string& more) {
  if (!more.empty()) detail += (detail.empty() ? "" : "; ") + more;
}

// The status travels as one character before the detail, so its numeric value must stay below ten.
std::string encoded(const CheckResult& result) {
  return std::string(1, static_cast<char>('0' + static_cast<int>(result.status))) + result.detail;
}

// Reverses encoded. The range test relies on Pass and Skip being the lowest and highest values of
// Status, so a new status belongs between them.
CheckResult decoded(const std::string& text) {
  const int status = text.empty() ? -1 : text[0] - '0';
  if (status < static_cast<int>(Status::Pass) || status > static_cast<int>(Status::Skip))
    return failed("the check's process sent a result that cannot be read");
  return {static_cast<Status>(status), text.substr(1)};
}

CheckResult resultOf(const ChildOutcome& outcome) {
  CheckResult result =
      outcome.completed ? decoded(outcome.text) : failed("the check's process " + outcome.ending);
  if (outcome.leftBehind > 0 || outcome.escaped > 0) {
    const std::string left = leftBehindText(outcome.leftBehind, outcome.escaped);
    // A failure keeps its own detail and gains the leftovers after "; ". A pass or skip is
    // replaced, since leaving processes behind is itself a failure.
    if (result.status == Status::Fail)
      append(result.detail, left);
    else
      result = failed(left);
  }
  return result;
}

}  // namespace

ChildOutcome runInChild(const std::function<std::string()>& work, unsigned timeoutSeconds) {
  ChildRun run = runChild(
      [&work] {
        // An exception becomes plain text without a frame. Its first character is not COMPLETED,
        // which is how the parent tells it from a returned result.
        try {
          return framed(work());
        } catch (const std::exception& error) {
          return std::string("the check stopped on an error: ") + error.what();
        } catch (...) {
          return std::string("the check stopped on an unknown error");
        }
      },
      std::chrono::seconds(timeoutSeconds));
  ChildOutcome outcome;
  outcome.forked = run.ending != Ending::NotStarted;
  outcome.leftBehind = run.leftBehind;
  outcome.escaped = run.escaped;
  outcome.out = std::move(run.out);
  outcome.err = std::move(run.err);
  const bool exitedWell = run.ending == Ending::Exited && run.code == 0;
  std::optional<std::string> text = unframed(run.result);
  // The ending is judged before the bytes: even a whole frame is dropped when the child crashed,
  // timed out or exited with another status. Past this test an empty result implies unsealed, so
  // the later read of run.result[0], made only when unsealed is false, has a character to read.
  if (!exitedWell || (run.result.empty() && !run.unsealed)) {
    outcome.ending = endingOf(run, timeoutSeconds);
  } else if (text) {
    outcome.completed = true;
    outcome.text = std::move(*text);
  } else if (!run.unsealed && run.result[0] != COMPLETED) {
    outcome.ending = run.result;  // the work's error
  } else {
    outcome.ending = "sent a forged or corrupt result";
  }
  return outcome;
}

std::string writtenNote(const ChildOutcome& outcome) {
  std::string streams;
  if (outcome.out.bytes > 0) streams = bytesText(outcome.out.bytes) + " to standard output";
  if (outcome.err.bytes > 0)
    streams +=
        (streams.empty() ? "" : " and ") + bytesText(outcome.err.bytes) + " to standard error";
  return streams.empty() ? streams : "the block wrote " + streams;
}

IsolatedCheck runCheckIsolated(const std::function<CheckResult()>& check, unsigned timeoutSeconds) {
  // The check runs in the child's memory, so only its status and detail come back; anything else
  // it changes is lost to the caller.
  ChildOutcome outcome = runInChild([&check] { return encoded(check()); }, timeoutSeconds);
  CheckResult result = resultOf(outcome);
  // The note reads outcome.err, so it has to be made before the next line moves that stream out.
  append(result.detail, writtenNote(outcome));
  return {std::move(result), std::move(outcome.err)};
}

}  // namespace plenvask::validate
