// One command-line option, defined once: how it is written, what --help and
// the option tables of docs/ say of it, how its value is read, and where it
// applies. Every program builds its table of rows from the shared ones and
// its own.
#ifndef PLENVASK_SIM_OPTIONS_OPTION_ROW_H
#define PLENVASK_SIM_OPTIONS_OPTION_ROW_H

#include <functional>
#include <string>
#include <vector>

namespace plenvask::sim {

// The modes of a program that use an option (OptionRow::modes); a mode
// refuses every option given that it does not use.
enum OptionMode : unsigned {
  MODE_RUN = 1u << 0,       // a simulation (and every program without modes)
  MODE_DESCRIBE = 1u << 1,  // the block described: plenvask-sim --describe
  MODE_DIRECT = 1u << 2,    // the direct call: plenvask-sim --direct
};
// What sets up the block's ports, which --describe prints.
inline constexpr unsigned MODES_SET_UP = MODE_RUN | MODE_DESCRIBE;
// The block and its parameters, which every mode loads.
inline constexpr unsigned MODES_ALL = MODE_RUN | MODE_DESCRIBE | MODE_DIRECT;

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
  // The modes that use it (OptionMode); the others refuse it.
  unsigned modes = MODE_RUN;
  // The input formats that read it, by name ("text"): it tells how such a
  // file is read, and an input of another format refuses it. Empty: it
  // holds whatever the format.
  std::vector<std::string> formats{};

  bool takesValue() const { return !valueName.empty(); }
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OPTIONS_OPTION_ROW_H
