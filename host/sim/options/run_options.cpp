// The shared rows: each option of a simulation from files, once, with its
// help, its text in the option tables of docs/, its Python keyword and how its value is read.
#include "sim/options/run_options.h"

#include <charconv>
#include <limits>

#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/number_text.h"
#include "sim/base/quoted_value.h"
#include "sim/base/sample_time.h"
#include "sim/engine/plugin_library.h"
#include "sim/input/input_formats.h"

namespace plenvask::sim {

namespace {

// Builds the shared option rows, whose reads store each value in a RunOptions, and holds the
// checks and conversions that follow. The rows keep a reference to that RunOptions, so it must
// outlive them and stay where it is. Each read sees one option alone; checkRunOptions judges the
// combinations and must run after the reads, and paramValues then turns the given texts into the
// block's numbers. Where the rows depend on the block, blockArgument finds it first and forBlock
// sets the profile that runOptionRows takes the named parameters from.
constexpr const char* TYPE_NAMES =
    "double, single, int8, uint8, int16, uint16, int32, uint32 or boolean";

// The number must fill the whole text: from_chars stops at the first character it cannot use, so
// "12x" and "1.5" end before last and are refused, as are a leading space or plus sign. A number
// too large for int64_t sets ec. Both low and high are themselves allowed.
std::optional<int64_t> parseCount(std::string_view text, int64_t low, int64_t high) {
  int64_t value = 0;
  const char* last = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), last, value);
  if (text.empty() || result.ec != std::errc{} || result.ptr != last) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// "--fcn, --running and --reset-port": a profile's named parameters.
std::string namedOptions(const std::vector<NamedParam>& named) {
  std::string text;
  for (size_t i = 0; i < named.size(); ++i)
    text += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i].option;
  return text;
}

// With which.params set, --param is there for every block, after one row for each named parameter
// of the profile. Without a profile, or with one that names none, --param stands alone and its
// help drops the "instead of" part.
std::vector<OptionRow> blockRows(RunOptions& o, const SharedRows& which) {
  std::vector<OptionRow> rows;
  if (which.block)
    rows.push_back({.name = "--block",
                    .valueName = "PATH",
                    .help = "the plug-in library to load (default: melquarvent.so of this program)",
                    .group = GROUP_BLOCK,
                    .keyword = "block",
                    .read = [&o](const std::string& v) { o.block = v; },
                    .modes = MODES_ALL});
  if (!which.params) return rows;
  const std::vector<NamedParam> named =
      which.profile != nullptr ? which.profile->namedParams() : std::vector<NamedParam>{};
  // Each read captures its param by value, because named is gone when this function returns and
  // the reads run later.
  for (const NamedParam& param : named)
    rows.push_back({.name = param.option,
                    .valueName = "V",
                    .help = param.help,
                    .group = GROUP_BLOCK,
                    .keyword = param.keyword,
                    .read =
                        [&o, param](const std::string& v) {
                          // Called for its exception alone: a bad value fails here, while the
                          // option is being read, and paramValues converts the stored text again
                          // later.
                          namedParamValue(param, v);
                          // Keyed by the parameter's index, so a later value for the same
                          // parameter replaces the earlier one. The option's name is kept with it
                          // for the message in checkRunOptions.
                          o.params.named[param.index] = {param.option, v};
                        },
                    .modes = MODES_ALL});
  rows.push_back({.name = "--param",
                  .valueName = "V",
                  .help = "a dialog parameter, in order (repeatable)" +
                          (named.empty() ? "" : ", instead of " + namedOptions(named)),
                  .group = GROUP_BLOCK,
                  .repeatable = true,
                  .keyword = "params",
                  .read =
                      [&o](const std::string& v) {
                        // Checks the text and drops the number; the list keeps the text, which
                        // paramValues converts and also quotes in its labels.
                        numberOption("--param", v);
                        // The list comes into being with the first --param. Its presence is what
                        // tells checkRunOptions and paramValues that the parameters were given in
                        // order.
                        if (!o.params.list) o.params.list.emplace();
                        o.params.list->push_back(v);
                      },
                  .modes = MODES_ALL});
  return rows;
}

void addSignalRows(std::vector<OptionRow>& rows, RunOptions& o) {
  rows.push_back({.name = "--input",
                  .valueName = "FILE",
                  .help = "the data input, one step per line",
                  .group = GROUP_SIGNAL,
                  .read = [&o](const std::string& v) { o.input = v; },
                  .modes = MODES_SET_UP});
  rows.push_back({.name = "--dims",
                  .valueName = "N|R,C",
                  .help = "the data input's shape: 1-D of width N, or R rows by C columns "
                          "(default: 1-D, the first line's width)",
                  .group = GROUP_SIGNAL,
                  .keyword = "dims",
                  .read = [&o](const std::string& v) { o.dims = parseDims(v); },
                  .modes = MODES_SET_UP});
  rows.push_back({.name = "--frames",
                  .help = "the data input is frame-based",
                  .group = GROUP_SIGNAL,
                  .keyword = "frames",
                  .keywordValue = "True",
                  .read = [&o](const std::string&) { o.frames = true; },
                  .modes = MODES_SET_UP});
  rows.push_back({.name = "--complex",
                  .help = "the data input is complex",
                  .group = GROUP_SIGNAL,
                  .keyword = "complex",
                  .keywordValue = "True",
                  .read = [&o](const std::string&) { o.complex = true; },
                  .modes = MODES_SET_UP});
  // Has no read because its meaning depends on --double and --data-type too; checkDataType finds
  // it by name among the given options and sets dataType.
  rows.push_back({.name = "--single",
                  .help = "single-precision data ports (default: as the data)",
                  .group = GROUP_SIGNAL,
                  .keyword = "single",
                  .keywordValue = "True",
                  .read = nullptr,
                  .modes = MODES_SET_UP});
  // Shares the keyword of --single, and the keyword's value tells the two apart: single=True or
  // single=False.
  rows.push_back({.name = "--double",
                  .help = "double-precision data ports (default: as the data)",
                  .group = GROUP_SIGNAL,
                  .keyword = "single",
                  .keywordValue = "False",
                  .read = nullptr,
                  .modes = MODES_SET_UP});
  rows.push_back(
      {.name = "--data-type",
       .valueName = "T",
       .help = "the data input's data type (default: as the data); the block may "
               "refuse it",
       .group = GROUP_SIGNAL,
       .read = [&o](const std::string& v) { o.dataType = dataTypeOption("--data-type", v); },
       .modes = MODES_SET_UP});
}

// The two rows differ in their modes: --reset keeps the default, MODE_RUN alone, while
// --reset-type also holds for MODE_DESCRIBE, since the type is part of setting up the ports.
void addResetRows(std::vector<OptionRow>& rows, RunOptions& o) {
  rows.push_back({.name = "--reset",
                  .valueName = "FILE",
                  .help = "the reset input, one value per line and step",
                  .group = GROUP_SIGNAL,
                  .keyword = "reset",
                  .read = [&o](const std::string& v) { o.reset = v; }});
  rows.push_back(
      {.name = "--reset-type",
       .valueName = "T",
       .help = "the reset input's data type (default: as the file, else double)",
       .group = GROUP_SIGNAL,
       .keyword = "reset_type",
       .read = [&o](const std::string& v) { o.resetType = dataTypeOption("--reset-type", v); },
       .modes = MODES_SET_UP});
}

void addTimingRows(std::vector<OptionRow>& rows, RunOptions& o) {
  rows.push_back({.name = "--sample-time",
                  .valueName = "TIME",
                  .help = "the inputs' sample time (default 1)",
                  .group = GROUP_SIGNAL,
                  .keyword = "sample_time",
                  .read =
                      [&o](const std::string& v) {
                        // The number is converted first, so a text that is refused throws before
                        // either field changes, and number and text stay a pair for
                        // checkSampleTime.
                        o.sampleTime = numberOption("--sample-time", v);
                        o.sampleTimeText = v;
                      },
                  .modes = MODES_SET_UP});
  rows.push_back({.name = "--offset",
                  .valueName = "TIME",
                  .help = "the inputs' offset time (default 0)",
                  .group = GROUP_SIGNAL,
                  .keyword = "offset",
                  .read =
                      [&o](const std::string& v) {
                        o.offsetTime = numberOption("--offset", v);
                        o.offsetText = v;
                      },
                  .modes = MODES_SET_UP});
}

// An empty help selects the usual sentence; a program that means something else by its steps
// passes its own.
void addStepsRow(std::vector<OptionRow>& rows, RunOptions& o, const std::string& help) {
  rows.push_back({.name = "--steps",
                  .valueName = "N",
                  .help = help.empty() ? "run at most N steps (default: every input line)" : help,
                  .group = GROUP_SIGNAL,
                  .read = [&o](const std::string& v) {
                    // The upper limit is that of long, not of int64_t, so the cast below cannot
                    // change the value: where long has 32 bits, 3000000000 is refused instead of
                    // cut. 0 is a valid count.
                    const std::optional<int64_t> steps =
                        parseCount(v, 0, std::numeric_limits<long>::max());
                    if (!steps)
                      throw UsageError("--steps: expected a whole number of at least 0, found " +
                                       quotedValue(v));
                    o.steps = static_cast<long>(*steps);
                  }});
}

// The formats of these rows are what checkFormatOptions compares with the input's format.
// --input-format has none, as it holds whatever the format is.
void addLayoutRows(std::vector<OptionRow>& rows, RunOptions& o) {
  rows.push_back({.name = "--header",
                  .help = "the input's first data line names its columns",
                  .group = GROUP_SIGNAL,
                  .read = [&o](const std::string&) { o.layout.header = true; },
                  .modes = MODES_SET_UP,
                  .formats = {"text"}});
  rows.push_back({.name = "--columns",
                  .valueName = "LIST",
                  .help = "take the data input from these columns, in this order: 1-based "
                          "numbers or header names, separated by commas",
                  .group = GROUP_SIGNAL,
                  .read =
                      [&o](const std::string& v) {
                        // Only the form of the list is checked here: an empty part is refused, but
                        // whether a number or name fits the input's columns is not looked at.
                        o.layout.columns = splitColumnList(v);
                        for (const std::string& column : o.layout.columns)
                          if (column.empty())
                            throw UsageError(
                                "--columns: expected column numbers or names separated by commas, "
                                "found '" +
                                v + "'");
                      },
                  .modes = MODES_SET_UP,
                  .formats = {"text", "npy"}});
  rows.push_back({.name = "--time-column",
                  .help = "the input's first column holds each line's time stamp, which is no "
                          "data; a CSV output writes it as the step's time",
                  .group = GROUP_SIGNAL,
                  .read = [&o](const std::string&) { o.layout.timeColumn = true; },
                  .modes = MODES_SET_UP,
                  .formats = {"text"}});
  rows.push_back({.name = "--delimiter",
                  .valueName = "C",
                  .help = "the only separator of the input's values: , ; | tab or space",
                  .group = GROUP_SIGNAL,
                  .read =
                      [&o](const std::string& v) {
                        // Stored first and tested after: an unset result means that the name is
                        // none of the separators, and the exception then ends the reading.
                        o.layout.delimiter = delimiterFromName(v);
                        if (!o.layout.delimiter)
                          throw UsageError("--delimiter: expected , ; | tab or space, found '" + v +
                                           "'");
                      },
                  .modes = MODES_SET_UP,
                  .formats = {"text"}});
  rows.push_back({.name = "--decimal-comma",
                  .help = "read 1,5 as 1.5 (needs --delimiter; with ',' only a quoted \"1,5\")",
                  .group = GROUP_SIGNAL,
                  .read = [&o](const std::string&) { o.layout.decimalComma = true; },
                  .modes = MODES_SET_UP,
                  .formats = {"text"}});
  rows.push_back({.name = "--thousands",
                  .valueName = "C",
                  .help = "the separator of thousands in the input's numbers, as in 1,234,567: "
                          ", . ' _ or space",
                  .group = GROUP_SIGNAL,
                  .read =
                      [&o](const std::string& v) {
                        o.layout.thousands = thousandsFromName(v);
                        if (!o.layout.thousands)
                          throw UsageError("--thousands: expected , . ' _ or space, found " +
                                           quotedValue(v));
                      },
                  .modes = MODES_SET_UP,
                  .formats = {"text"}});
  rows.push_back({.name = "--missing",
                  .valueName = "nan",
                  .help = "read an empty cell of the columns taken as NaN (default: refused)",
                  .group = GROUP_SIGNAL,
                  .read =
                      [&o](const std::string& v) {
                        // The comparison is exact, so "NaN" or "NAN" is refused.
                        if (v != "nan")
                          throw UsageError("--missing: expected nan, found " + quotedValue(v));
                        o.layout.missingNaN = true;
                      },
                  .modes = MODES_SET_UP,
                  .formats = {"text"}});
  rows.push_back(
      {.name = "--input-format",
       .valueName = "F",
       .help = inputFormatNames() + " (default: npy for a name ending in .npy, else text)",
       .group = GROUP_SIGNAL,
       .read =
           [&o](const std::string& v) {
             // Looked up just to refuse an unknown name. The name is what is stored, and
             // checkFormatOptions looks it up again.
             if (inputFormatNamed(v) == nullptr)
               throw UsageError("--input-format: expected " + inputFormatNames() + ", found '" + v +
                                "'");
             o.inputFormat = v;
           },
       .modes = MODES_SET_UP});
}

}  // namespace

// The order of these calls is the order of the table, and so of the options within a help group
// and of the reads. The layout rows depend on which.signal like the signal rows but come after the
// steps, so moving a call changes the help.
std::vector<OptionRow> runOptionRows(RunOptions& o, const SharedRows& which) {
  std::vector<OptionRow> rows = blockRows(o, which);
  if (which.signal) addSignalRows(rows, o);
  if (which.resets) addResetRows(rows, o);
  if (which.timing) addTimingRows(rows, o);
  if (which.steps) addStepsRow(rows, o, which.stepsHelp);
  if (which.signal) addLayoutRows(rows, o);
  if (which.accuracy)
    rows.push_back({.name = "--no-accuracy-check",
                    .help = "do not compare the output with the host's accurate reference",
                    .group = GROUP_OUTPUT,
                    .keyword = "accuracy_check",
                    .keywordValue = "False",
                    .read = [&o](const std::string&) { o.accuracyCheck = false; }});
  return rows;
}

namespace {

// --single, --double and --data-type: one type, or none.
void checkDataType(RunOptions& o, const std::set<std::string>& given) {
  // Folds the two flags into o.dataType, so that later code has a single field to look at. That is
  // why this check takes a RunOptions it can change.
  const bool single = given.count("--single") > 0, doubled = given.count("--double") > 0;
  if (single && doubled) throw UsageError("--single and --double exclude each other");
  for (const auto& [flag, dtype] :
       {std::pair{"--single", DTYPE_SINGLE}, {"--double", DTYPE_DOUBLE}})
    if (given.count(flag) > 0) {
      // Saying the same thing twice is accepted: --single with --data-type single passes, with
      // --data-type double it throws.
      if (o.dataType && *o.dataType != dtype)
        throw UsageError(std::string(flag) + " and --data-type " + dataTypeName(*o.dataType) +
                         " disagree");
      o.dataType = dtype;
    }
  // An unset type passes, since the data then decides it; --complex with --data-type int8 is
  // refused.
  if (o.complex && o.dataType && *o.dataType != DTYPE_DOUBLE && *o.dataType != DTYPE_SINGLE)
    throw UsageError("--complex needs a double or single data input");
}

// --decimal-comma, --thousands and --missing: the marks of a number, and
// NaN for a missing value, where the input can have them.
void checkNumberLayout(const RunOptions& o) {
  // A thousands mark that was not given equals neither character below, so those two tests pass
  // without --thousands. Together --thousands '.' and --decimal-comma are consistent: 1.234,5 then
  // stands for 1234.5.
  const TextLayout& layout = o.layout;
  if (layout.decimalComma && !layout.delimiter)
    throw UsageError(
        "--decimal-comma needs --delimiter ';', '|', tab, space, or ',' for quoted values such "
        "as \"1,5\"");
  if (layout.thousands == '.' && !layout.decimalComma)
    throw UsageError("--thousands '.' needs --decimal-comma: '.' is the decimal mark without it");
  if (layout.thousands == ',' && layout.decimalComma)
    throw UsageError("--thousands ',' and --decimal-comma both take ','");
  // NaN exists only in the floating-point types, so an integer or boolean type would have nothing
  // to put in an empty cell. An unset type passes here.
  if (layout.missingNaN && o.dataType && *o.dataType != DTYPE_DOUBLE && *o.dataType != DTYPE_SINGLE)
    throw UsageError("--missing nan needs a double or single data input");
}

}  // namespace

namespace {

// The options of the data input's reading that its format does not read.
void checkFormatOptions(const RunOptions& o, const std::set<std::string>& given,
                        const std::vector<OptionRow>& rows) {
  // Without --input there is no format to hold the options against.
  if (!o.input) return;
  // The format named by --input-format wins over the one found from the input itself. Its read has
  // already refused unknown names, so a null here normally means that the option was not given.
  const InputFormat* named = o.inputFormat ? inputFormatNamed(*o.inputFormat) : nullptr;
  const InputFormat& format = named != nullptr ? *named : inputFormatOf(*o.input);
  for (const OptionRow& row : rows)
    if (given.count(row.name) > 0) checkFormatReads(format, row.name, row.formats);
}

}  // namespace

// Expects o as the rows' reads left it, and given and rows from the same command line. The first
// check that fails throws, so the order decides which of several mistakes the user sees.
void checkRunOptions(RunOptions& o, const std::set<std::string>& given,
                     const std::vector<OptionRow>& rows) {
  // Throws on its first pass, so the loop serves to pick one named parameter for the message; with
  // no named parameter given, --param is accepted.
  if (o.params.list)
    for (const auto& [index, named] : o.params.named)
      throw UsageError("--param does not take " + named.first);
  checkSampleTime(o.sampleTime, o.sampleTimeText, o.offsetTime, o.offsetText);
  checkDataType(o, given);
  checkFormatOptions(o, given, rows);
  checkNumberLayout(o);
  // An input that was not given does not equal "-", so both must have been given as "-" for this
  // to throw.
  if (o.input == "-" && o.reset == "-")
    throw UsageError("--input and --reset cannot both read standard input");
}

// A first scan for the block alone, for use before the rows that depend on it can be built. scan
// is a copy, so passUnknown does not reach the caller's rules. The scan's error, help and version
// are not looked at, as the full reading answers those. Returns an empty string when no block is
// given.
std::string blockArgument(const std::vector<std::string>& args, const std::vector<OptionRow>& rows,
                          ScanRules scan, bool positional) {
  scan.passUnknown = true;
  const ScannedArguments scanned = scanArguments(args, rows, scan);
  std::string block;
  // No break: the last --block wins, as it does when the row's read runs for each value.
  for (const GivenOption& option : scanned.options)
    if (option.row->name == "--block") block = option.value;
  // The first positional goes before any --block where the program takes its block as an argument.
  if (positional && !scanned.positionals.empty()) block = scanned.positionals.front();
  return block;
}

namespace {

// What a block's refusal of another block's named parameter adds: its own.
std::string paramsHint(const BlockProfile* profile) {
  // Tells apart an unknown block, one with named parameters, one without any parameters, and one
  // whose parameters have defaults but no names; the first and last get the same advice.
  if (profile == nullptr) return " (give its parameters in order as --param V)";
  if (!profile->namedParams().empty())
    return " (its named parameters are " + namedOptions(profile->namedParams()) + ")";
  if (profile->defaultParams().empty()) return " (it takes no parameters)";
  return " (give its parameters in order as --param V)";
}

}  // namespace

// Call this before runOptionRows, which needs the profile, and before the scan that is to refuse
// the options. If the block has --a and another has --a and --b, only --b is refused. For a block
// without a profile own stays empty, so the named parameters of every known profile are refused.
void forBlock(const std::string& blockFile, SharedRows& which, ScanRules& scan) {
  which.blockName = pluginNameOf(blockFile);
  which.profile = profileNamed(which.blockName);
  std::set<std::string> own;
  if (which.profile != nullptr)
    for (const NamedParam& param : which.profile->namedParams()) own.insert(param.option);
  for (const BlockProfile* other : knownProfiles())
    for (const NamedParam& param : other->namedParams())
      if (own.count(param.option) == 0)
        scan.refused[param.option] = "the block " + which.blockName + " has no parameter " +
                                     param.option + paramsHint(which.profile);
}

// Either the --param list or the profile's values, never a mix: a list shorter than the profile's
// defaults is not filled up from them. With neither a list nor a profile the result is empty.
std::vector<ParamValue> paramValues(const GivenParams& given, const BlockProfile* profile) {
  std::vector<ParamValue> values;
  if (given.list) {
    for (size_t i = 0; i < given.list->size(); ++i) {
      const std::string& text = (*given.list)[i];
      // Labels count from 1: a second --param 0.5 becomes "parameter 2 (--param 0.5)".
      values.push_back({numberOption("--param", text),
                        "parameter " + std::to_string(i + 1) + " (--param " + text + ")"});
    }
    return values;
  }
  if (profile == nullptr) return values;
  // The defaults come first, as the named parameters below are written over them by index. Those
  // without a name keep an empty label.
  for (double value : profile->defaultParams()) values.push_back({value, ""});
  for (const NamedParam& param : profile->namedParams()) {
    // A named parameter may lie past the defaults: with two defaults and index 3 the list grows to
    // four. Without this the accesses below would run past its end.
    if (param.index >= values.size()) values.resize(param.index + 1);
    const auto found = given.named.find(param.index);
    // A parameter that was not given has its default written as text and read back, so given and
    // default values take the same path and both get a label of option and value.
    const std::string text =
        found != given.named.end() ? found->second.second : formatDouble(values[param.index].value);
    values[param.index] = {namedParamValue(param, text), param.option + " " + text};
  }
  return values;
}

// Serves as a check as well as a conversion: the --param row calls it just for the exception. name
// is the option as the user typed it and opens the message.
double numberOption(const std::string& name, const std::string& text) {
  const std::optional<double> value = parseDouble(text);
  if (!value)
    throw UsageError(name + ": expected a number (a decimal, nan, inf or -inf), found " +
                     quotedValue(text));
  return *value;
}

// Names are tried before numbers and must match exactly. A number is returned as it is, without
// being compared with param.choices, so a range is not enforced here.
double namedParamValue(const NamedParam& param, const std::string& text) {
  for (const auto& [name, number] : param.names)
    if (text == name) return number;
  const std::optional<double> value = parseDouble(text);
  if (value) return *value;
  std::string names;
  // Joins the names for the message: a and b give "a or b", which follows the choices as ", or a
  // or b".
  for (const auto& [name, number] : param.names) names += (names.empty() ? "" : " or ") + name;
  throw UsageError(param.option + ": expected " + param.choices +
                   (names.empty() ? "" : ", or " + names) + ", found " + quotedValue(text));
}

// dataTypeFromName decides what is accepted; TYPE_NAMES just words the error, so the two must be
// kept in step.
int32_t dataTypeOption(const std::string& name, const std::string& text) {
  const std::optional<int32_t> dtype = dataTypeFromName(text);
  if (!dtype) throw UsageError(name + ": expected " + TYPE_NAMES + ", found " + quotedValue(text));
  return *dtype;
}

// One size gives a 1-D shape, two give rows by columns; any other number of sizes is refused. name
// and text are used for the messages alone.
kit::Dims checkedDims(const std::vector<int64_t>& sizes, const std::string& name,
                      const std::string& text) {
  constexpr int64_t LIMIT = std::numeric_limits<int32_t>::max();
  // Returns the exception instead of throwing it, so each throw stays visible where it happens.
  const auto refused = [&](const std::string& why) {
    return UsageError(name + ": expected N or R,C " + why + ", found " + quotedValue(text));
  };
  if (sizes.size() != 1 && sizes.size() != 2) throw refused("with sizes of at least 1");
  int64_t product = 1;
  for (int64_t size : sizes) {
    if (size < 1 || size > LIMIT) throw refused("with sizes of at least 1");
    // Cannot overflow: both factors are at most 2147483647 here, and their product fits in 64
    // bits. 65536 x 65536 gives 4294967296 and is refused. A single size has already passed the
    // same limit, so the exception below arises only at the second size, where sizes[1] exists.
    product *= size;
    if (product > LIMIT)
      throw UsageError(name + ": " + quotedValue(text) + " is " + std::to_string(sizes[0]) + " x " +
                       std::to_string(sizes[1]) + " = " + std::to_string(sizes[0] * sizes[1]) +
                       " elements, more than an input can have (2147483647)");
  }
  if (sizes.size() == 1) return kit::Dims::vector(static_cast<int32_t>(sizes[0]));
  return kit::Dims::matrix(static_cast<int32_t>(sizes[0]), static_cast<int32_t>(sizes[1]));
}

// "4" gives a vector of 4 and "3,4" a matrix of 3 by 4. The text is split at its first comma only,
// so in "3,4,5" the second part is "4,5", which is no count and is refused.
kit::Dims parseDims(const std::string& text, const std::string& name) {
  std::vector<int64_t> sizes;
  const size_t comma = text.find(',');
  // An unreadable or empty part becomes -1, which checkedDims refuses like any size below 1, so
  // "x", "3," and "0" all get the same message.
  const auto size = [](std::string_view part) {
    return parseCount(part, 0, std::numeric_limits<int64_t>::max()).value_or(-1);
  };
  if (comma == std::string::npos) {
    sizes.push_back(size(text));
  } else {
    sizes.push_back(size(std::string_view(text).substr(0, comma)));
    sizes.push_back(size(std::string_view(text).substr(comma + 1)));
  }
  return checkedDims(sizes, name, text);
}

namespace {

// Words options as Python keyword arguments, for messages shown to callers who never typed a
// command line.
class KeywordSpelling : public Spelling {
 public:
  std::string overAllSteps(const std::string& running) const override {
    return running +
           " and take the last row of the result, or pass the whole array as one "
           "frame (x[None] with frames=True)";
  }
  std::string param(const NamedParam& param, const std::string& value) const override {
    return param.keyword + "=" + namedValue(param, value);
  }
  // Builds a table over a scratch RunOptions just to look up keywords; no read is called. A flag
  // uses its fixed value, so --frames becomes frames=True, while --sample-time with 0.5 becomes
  // sample_time=0.5. An option without a keyword, or not in this table, is written as on the
  // command line.
  std::string setting(const std::string& option, const std::string& value) const override {
    RunOptions scratch;
    for (const OptionRow& row : runOptionRows(scratch))
      if (row.name == option && !row.keyword.empty())
        return row.keyword + "=" + (row.takesValue() ? value : row.keywordValue);
    return option + (value.empty() ? "" : " " + value);
  }

 private:
  // Turns a value into what a Python caller would write. A name or its number becomes the quoted
  // name: with a name "a" for 2, both "a" and "2" give 'a'. Text that fits no case is returned
  // unchanged.
  static std::string namedValue(const NamedParam& param, const std::string& text) {
    std::optional<double> value = parseDouble(text);
    for (const auto& [name, number] : param.names)
      if (text == name) value = number;
    // Limited to parameters without names, where 0 and 1 are written as False and True; with
    // names, the loop below looks for the matching one.
    if (param.names.empty() && value && (*value == 0.0 || *value == 1.0))
      return *value != 0.0 ? "True" : "False";
    for (const auto& [name, number] : param.names)
      if (value && number == *value) return "'" + name + "'";
    return text;
  }
};

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const Spelling& keywordSpelling() {
  static const KeywordSpelling spelling;
  return spelling;
}

}  // namespace plenvask::sim
