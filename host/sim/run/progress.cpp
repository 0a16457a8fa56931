// The progress line's text: steps done, the total when the input tells it,
// the rate and the time left.
#include "sim/run/progress.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace plenvask::sim {

namespace {

// Turns a step count and the time since the start into one status line. The constructor settles
// the total and starts the clock, update decides whether a new text is due and writes it, and
// clear erases it. visible_ joins the two: update sets it, and clear writes nothing unless it is
// set.
constexpr double FIRST_AFTER_SECONDS = 1.0;
constexpr double REFRESH_SECONDS = 0.25;
constexpr const char* ERASE_LINE = "\r\x1b[K";

// Ends in a space or a unit prefix, ready for "steps/s" to follow: 500 gives "500 ", 1500 gives
// "1.5 k".
std::string rateText(double perSecond) {
  char text[32];
  if (perSecond >= 1e6)
    std::snprintf(text, sizeof text, "%.1f M", perSecond / 1e6);
  else if (perSecond >= 1e3)
    std::snprintf(text, sizeof text, "%.1f k", perSecond / 1e3);
  else
    std::snprintf(text, sizeof text, "%.0f ", perSecond);
  return text;
}

std::string secondsText(double seconds) {
  // Rounded before the split, so 59.6 becomes 60 and reads "1 min 0 s".
  const long whole = std::lround(seconds);
  if (whole < 60) return std::to_string(whole) + " s";
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, bool shown, DataSource& source,
                           std::optional<long> steps)
    : out_(out), shown_(shown), source_(source), total_(source.totalSteps()) {
  if (steps && (!total_ || static_cast<uint64_t>(*steps) < *total_))
    total_ = static_cast<uint64_t>(*steps);
  start_ = lastShown_ = Clock::now();
}

void ProgressLine::update(long step) {
  const Clock::time_point now = Clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  if (elapsed < FIRST_AFTER_SECONDS ||
      (visible_ && std::chrono::duration<double>(now - lastShown_).count() < REFRESH_SECONDS))
    return;
  lastShown_ = now;
  const double rate = static_cast<double>(step) / elapsed;
  std::string line = "plenvask-sim: " + std::to_string(step) + " steps";
  std::optional<double> left;
  if (total_ && *total_ > 0) {
    const double done = static_cast<double>(step) / static_cast<double>(*total_);
    line +=
        " of " + std::to_string(*total_) + " (" + std::to_string(std::lround(100 * done)) + "%)";
    // The min keeps the unsigned difference from wrapping once step passes the total. Step 250 of
    // 1000 after 2 s is 125 steps/s, so 750 / 125 = 6 s are left.
    left = static_cast<double>(*total_ - std::min<uint64_t>(*total_, step)) / rate;
  } else if (const std::optional<double> read = source_.fractionRead(); read && *read > 0) {
    line += ", " + std::to_string(std::lround(100 * *read)) + "% of the input";
    // A quarter read after 2 s leaves 2 * 0.75 / 0.25 = 6 s.
    left = elapsed * (1 - *read) / *read;
  }
  line += ", " + rateText(rate) + "steps/s";
  if (left) line += ", " + secondsText(*left) + " left";
  // The rest of the line is erased after the text, so a shorter text leaves no tail of a longer
  // one.
  out_ << '\r' << line << "\x1b[K" << std::flush;
  visible_ = true;
}

void ProgressLine::clear() {
  if (!visible_) return;
  out_ << ERASE_LINE << std::flush;
  visible_ = false;
}

}  // namespace plenvask::sim
