// Reading whole signal files into memory with the host's readers.
#include "binding/signal_reading.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "sim/signal_file.h"
#include "sim/sim_errors.h"

namespace plenvask::binding {

namespace {

// A file opened for reading, or standard input for "-", with its name in messages.
class OpenedInput {
 public:
  explicit OpenedInput(const std::string& path) {
    if (path == "-") {
      stream_ = &std::cin;
      name_ = "<stdin>";
      return;
    }
    // The error code overload does not throw. Its result is ignored because a missing path simply
    // counts as no directory and is then reported by the failed open.
    std::error_code ignored;
    // Opening a directory for reading can succeed on Linux and fail only at the first read, so it
    // is refused by name beforehand.
    if (std::filesystem::is_directory(path, ignored))
      throw sim::InputError("cannot read '" + path + "': Is a directory");
    file_.open(path);
    if (!file_) throw sim::InputError("cannot read '" + path + "': " + std::strerror(errno));
    stream_ = &file_;
    name_ = path;
  }
  std::istream& stream() { return *stream_; }
  const std::string& name() const { return name_; }

 private:
  std::ifstream file_;
  // Points at std::cin or at this object's own file_, so the object must stay where it was built:
  // a moved one would still point into the old.
  std::istream* stream_ = nullptr;
  std::string name_;
};

}  // namespace

SignalSteps readSignalFile(const std::string& path, size_t width, bool complex, int32_t dataType,
                           size_t maxSteps) {
  OpenedInput input(path);
  sim::SignalReader reader(input.stream(), input.name(), sim::ElementFormat{complex, dataType},
                           width);
  SignalSteps signal;
  // The width is settled before the first step is read, since a file with no data line cannot
  // supply one when the caller passed 0.
  const std::optional<size_t> firstWidth = reader.width();
  if (!firstWidth)
    throw sim::InputError(input.name() +
                          ": no data line to take the input's width from; give --dims");
  signal.width = *firstWidth;
  // With maxSteps 3, a file of 10 steps is read up to its third and the rest is not parsed. A
  // shorter file ends the loop early, so callers must go by signal.steps.
  while (maxSteps == 0 || signal.steps < maxSteps) {
    const std::optional<std::vector<double>> parts = reader.next();
    if (!parts) break;
    // Steps are laid end to end: for real data of width 4, step 2 (counting from 0) starts at
    // parts[8]; for complex data at parts[16].
    signal.parts.insert(signal.parts.end(), parts->begin(), parts->end());
    ++signal.steps;
  }
  return signal;
}

std::vector<double> readResetFile(const std::string& path, size_t steps, int32_t dataType) {
  OpenedInput input(path);
  sim::ResetReader reader(input.stream(), input.name(), dataType);
  std::vector<double> values;
  values.reserve(steps);
  // The reader is given the step number counted from 1. One value is taken per step, so the result
  // lines up with the signal's steps.
  for (size_t step = 1; step <= steps; ++step)
    values.push_back(reader.next(static_cast<long>(step)));
  return values;
}

}  // namespace plenvask::binding
