// Parameter sets read from a file, a line each.
#include "validate/parameter_sets.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "sim/base/errors.h"
#include "sim/base/number_text.h"
#include "sim/base/quoted_value.h"
#include "sim/input/signal_file.h"

namespace plenvask::validate {

// Turns each line the source yields into one vector of doubles, in file order. The first value
// that does not parse ends the whole read with an error that starts with its place in the file.
// Lines may differ in length, as no count is compared here.
std::vector<std::vector<double>> readParameterSets(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw sim::InputError("cannot read '" + path + "': " + std::strerror(errno));
  sim::LineSource source(in, path);
  std::vector<std::vector<double>> sets;
  std::string_view line;
  while (source.next(line)) {
    std::vector<double> values;
    for (std::string_view text : sim::splitValues(line, source)) {
      const std::optional<double> value = sim::parseDouble(text);
      if (!value)
        throw sim::UsageError(source.where("") +
                              "expected a number (a decimal, nan, inf or -inf), found " +
                              sim::quotedValue(text));
      values.push_back(*value);
    }
    sets.push_back(std::move(values));
  }
  // A file of nothing but blank lines and comments ends here, so a caller gets at least one set.
  if (sets.empty()) throw sim::InputError(path + ": no parameter set in the file");
  return sets;
}

}  // namespace plenvask::validate
