// Input names in messages, and columns found by their names.
#include "sim/base/input_names.h"

#include "sim/base/errors.h"
#include "sim/base/quoted_value.h"

namespace plenvask::sim {

std::string quotedNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += quotedValue(names[i]);
  }
  return text;
}

namespace {

std::string theColumns(const std::vector<std::string>& names) {
  // Without this case an empty list would leave the message ending in "the columns" and nothing
  // after it.
  if (names.empty()) return "no column names";
  return std::string(names.size() == 1 ? "the column " : "the columns ") + quotedNames(names);
}

}  // namespace

std::vector<size_t> columnsByName(const std::vector<std::string>& saved,
                                  const std::vector<std::string>& present,
                                  const std::string& lead) {
  std::vector<size_t> places;
  for (const std::string& column : saved) {
    // The starting value of found lies past the end of present and never reaches the result,
    // because a count of 0 throws below.
    size_t found = present.size(), count = 0;
    for (size_t place = 0; place < present.size(); ++place)
      if (present[place] == column) found = place, ++count;
    // A repeated name is refused like a missing one, since nothing tells which column was meant.
    // Saved a, b against present b, c, a gives the places 2, 0; the extra c is ignored.
    if (count != 1)
      throw InputError(lead + " " + theColumns(saved) + "; this run's input has " +
                       theColumns(present) +
                       (count == 0 ? "" : " (" + quotedValue(column) + " twice)"));
    places.push_back(found);
  }
  return places;
}

}  // namespace plenvask::sim
