// What the argument scan and the help text know of one option.
#ifndef PLENVASK_CLI_OPTION_SHAPE_H
#define PLENVASK_CLI_OPTION_SHAPE_H

#include <string>

namespace plenvask::cli {

struct OptionShape {
  std::string name;       // "--input"
  std::string shortName;  // "-h", or empty
  bool takesValue = false;
  std::string valueName;    // "FILE" where it takes a value
  std::string description;  // one sentence, without a final full stop
  std::string group;        // the help's heading it stands under
};

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_OPTION_SHAPE_H
