// Work in a child process: its result framed on a pipe, its ending and
// what it wrote turned into text.
#include "validate/isolated_run.h"

#include <unistd.h>

#include <charconv>
#include <cstring>
#include <exception>
#include <optional>

namespace plenvask::validate {

namespace {

// The status byte that starts a completed child's text, followed by the
// text's length and a colon.
constexpr char COMPLETED = '+';

// The length goes first so that the reader can tell a whole text from one cut short: "abc" becomes
// "+3:abc".
std::string framed(const std::string& text) {
  return COMPLETED + std::to_string(text.size()) + ':' + text;
}

// The text of the first whole frame; nullopt when bytes hold none.
std::optional<std::string> unframed(const std::string& bytes) {
  if (bytes.empty() || bytes[0] != COMPLETED) return std::nullopt;
  const char* end = bytes.data() + bytes.size();
  size_t size = 0;
  // Parsing stops at the first character that is not a digit, which must be the colon; a length
  // too large for size_t is refused through ec.
  const std::from_chars_result length = std::from_chars(bytes.data() + 1, end, size);
  if (length.ec != std::errc{} || length.ptr == end || *length.ptr != ':') return std::nullopt;
  // For "+3:abc" the colon is at index 2, so the text starts at 3.
  const auto at = static_cast<size_t>(length.ptr + 1 - bytes.data());
  // Fewer bytes than promised means that the child ended during the write. Bytes after the frame
  // are ignored.
  if (bytes.size() - at < size) return std::nullopt;
  return bytes.substr(at, size);
}

// A pipe may take only part of the text at once, hence the loop. On an error it gives up silently,
// and the parent then finds a short frame.
void writeAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = write(fd, text.data() + written, text.size() - written);
    if (count <= 0) return;
    written += static_cast<size_t>(count);
  }
}

std::string signalText(int signal) {
  return std::to_string(signal) + " (" + strsignal(signal) + ")";
}

// The phrases continue "the check's process", which resultOf() puts in front of them.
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
  // Reached with exit status 0 but no whole frame, for example when the block itself called
  // exit(0).
  return "ended without a result";
}

std::string bytesText(size_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string leftBehindText(int count) {
  return "the block left " + std::to_string(count) + (count == 1 ? " process" : " processes") +
         " behind in the check's process group (killed)";
}

// Joins with "; " only between two texts that are not empty.
void append(std::string& detail, const std::string& more) {
  if (!more.empty()) detail += (detail.empty() ? "" : "; ") + more;
}

// The status travels as a single digit ahead of the detail, so its values must stay within 0 to 9.
std::string encoded(const CheckResult& result) {
  return std::string(1, static_cast<char>('0' + static_cast<int>(result.status))) + result.detail;
}

CheckResult decoded(const std::string& text) {
  const int status = text.empty() ? -1 : text[0] - '0';
  // The test relies on Pass being the lowest status and Skip the highest; a status added outside
  // them would be refused here.
  if (status < static_cast<int>(Status::Pass) || status > static_cast<int>(Status::Skip))
    return failed("the check's process sent a result that cannot be read");
  return {static_cast<Status>(status), text.substr(1)};
}

CheckResult resultOf(const ChildOutcome& outcome) {
  CheckResult result =
      outcome.completed ? decoded(outcome.text) : failed("the check's process " + outcome.ending);
  if (outcome.leftBehind > 0) {
    // A failure keeps its own detail and gains the note; a pass or a skip is replaced by a
    // failure, because leftover processes are a fault of the block.
    if (result.status == Status::Fail)
      append(result.detail, leftBehindText(outcome.leftBehind));
    else
      result = failed(leftBehindText(outcome.leftBehind));
  }
  return result;
}

}  // namespace

ChildOutcome runInChild(const std::function<std::string()>& work, unsigned timeoutSeconds) {
  ChildRun run = runChild(
      [&work](int fd) {
        std::string text;
        // Nothing may be thrown out of this function: it would unwind into the child's copy of the
        // validator, which would then carry on running there.
        try {
          text = framed(work());
        } catch (const std::exception& error) {
          // Error texts go out without a frame. They must not start with the '+' mark, which is
          // how the parent tells them from a cut-off result.
          text = std::string("the check stopped on an error: ") + error.what();
        } catch (...) {
          text = "the check stopped on an unknown error";
        }
        writeAll(fd, text);
      },
      std::chrono::seconds(timeoutSeconds));
  ChildOutcome outcome;
  outcome.forked = run.ending != Ending::NotStarted;
  outcome.leftBehind = run.leftBehind;
  outcome.out = std::move(run.out);
  outcome.err = std::move(run.err);
  // A whole frame is not enough: a child that sent it and then crashed or hung on its way out has
  // not completed.
  const bool exitedWell = run.ending == Ending::Exited && run.code == 0;
  std::optional<std::string> text = unframed(run.result);
  if (exitedWell && text) {
    outcome.completed = true;
    outcome.text = std::move(*text);
  } else if (exitedWell && !run.result.empty() && run.result[0] != COMPLETED) {
    outcome.ending = run.result;  // the work's error
  } else {
    outcome.ending = endingOf(run, timeoutSeconds);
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
  ChildOutcome outcome = runInChild([&check] { return encoded(check()); }, timeoutSeconds);
  CheckResult result = resultOf(outcome);
  // Output is only noted and leaves the status as it is.
  append(result.detail, writtenNote(outcome));
  return {std::move(result), std::move(outcome.err)};
}

}  // namespace plenvask::validate
