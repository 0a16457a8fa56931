// The first reading of plenvask-sim's arguments: every option known, given
// once, with its value where it takes one.
#include "cli/argument_scan.h"

#include <set>

#include "sim/quoted_value.h"

namespace plenvask::cli {

namespace {

// The result points into shapes, so it is valid only while that vector is unchanged. The check for
// an empty shortName keeps an empty argument from matching an option that has no short form.
const OptionShape* findShape(const std::vector<OptionShape>& shapes, const std::string& name) {
  for (const OptionShape& shape : shapes)
    if (shape.name == name || (!shape.shortName.empty() && shape.shortName == name)) return &shape;
  return nullptr;
}

// A lone "-" counts as an unexpected argument, while "-x" is an unknown option.
std::string mistakeFor(const std::string& argument) {
  if (argument.size() > 1 && argument[0] == '-')
    return "unknown option " + sim::quotedValue(argument);
  return "unexpected argument " + sim::quotedValue(argument) + " (a file is given as --input FILE)";
}

}  // namespace

ScannedArguments scanArguments(const std::vector<std::string>& args,
                               const std::vector<OptionShape>& shapes) {
  ScannedArguments scanned;
  // Holds long names, so -h followed by --help counts as the same option given twice.
  std::set<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& argument = args[i];
    // Only arguments starting with "--" are split, at the first "=": "--input=a=b" has the value
    // "a=b", while "-h=1" stays whole and matches no short name.
    const size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    const OptionShape* shape = findShape(shapes, name);
    if (shape == nullptr) {
      scanned.error = mistakeFor(name);
      return scanned;
    }
    if (!given.insert(shape->name).second && !shape->repeatable) {
      scanned.error = shape->name + " is given more than once";
      return scanned;
    }
    if (!shape->takesValue && equals != std::string::npos) {
      scanned.error = shape->name + " takes no value, found " + sim::quotedValue(argument);
      return scanned;
    }
    // Only a missing next argument is an error here; "--input=" passes with an empty value.
    if (shape->takesValue && equals == std::string::npos && i + 1 == args.size()) {
      scanned.error = shape->name + " needs a value";
      return scanned;
    }
    std::string value;
    if (equals != std::string::npos)
      value = argument.substr(equals + 1);
    else if (shape->takesValue)
      value = args[++i];
    // Set as the scan proceeds, so a mistake in a later argument returns with these flags still
    // true.
    scanned.help = scanned.help || shape->name == "--help";
    scanned.version = scanned.version || shape->name == "--version";
    scanned.arguments.push_back(shape->takesValue ? shape->name + "=" + value : shape->name);
  }
  return scanned;
}

}  // namespace plenvask::cli
