// One command-line option, defined once: how it is written, what --help and
// the README's tables say of it, and how its value is read. Every program builds its
// table of rows from the shared ones and its own.
#ifndef PLENVASK_SIM_OPTION_ROW_H
#define PLENVASK_SIM_OPTION_ROW_H

#include <functional>
#include <string>

namespace plenvask::sim {

struct OptionRow {
  std::string name{};       // "--input"
  std::string shortName{};  // "-h", or empty
  std::string valueName{};  // "FILE" where it takes a value; empty for a flag
  std::string help{};       // one sentence for --help, without a final full stop
  std::string group{};      // the help's heading it stands under
  bool repeatable = false;  // may be given more than once, each value kept
  // The Python keyword that stands for it, and for a flag the keyword's
  // value that the flag means ("True", "False"); empty where there is none.
  std::string keyword{}, keywordValue{};
  // Takes the option's value ("" for a flag) once it is given, in the order
  // of the rows; throws UsageError naming the option. Null for the options
  // that the program only looks at by name.
  std::function<void(const std::string& value)> read{};

  bool takesValue() const { return !valueName.empty(); }
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OPTION_ROW_H
