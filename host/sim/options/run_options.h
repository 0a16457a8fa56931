// What a simulation from files is given on a command line, shared by every
// program that runs one: the signal, the block and its parameters, and the
// accuracy check; their rows, read and checked once for all programs.
#ifndef PLENVASK_SIM_OPTIONS_RUN_OPTIONS_H
#define PLENVASK_SIM_OPTIONS_RUN_OPTIONS_H

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "sim/base/param_value.h"
#include "sim/input/csv_layout.h"
#include "sim/options/argument_scan.h"
#include "sim/options/option_row.h"
#include "sim/profiles/block_profile.h"

namespace plenvask::sim {

// The help's headings of the shared rows.
inline constexpr const char* GROUP_SIGNAL = "Signal";
inline constexpr const char* GROUP_BLOCK = "Block";
inline constexpr const char* GROUP_OUTPUT = "Output";

// The dialog parameters as given: a list (--param), or the named options of
// the block's profile (--fcn, ...), each with the text it was given as.
struct GivenParams {
  std::optional<std::vector<std::string>> list;                 // --param's texts, in order
  std::map<size_t, std::pair<std::string, std::string>> named;  // index: option, text
};

struct RunOptions {
  std::string block;  // --block; empty: the front end's default
  GivenParams params;
  std::optional<std::string> input;  // "-": standard input
  std::optional<kit::Dims> dims;     // open: the input's own
  bool frames = false, complex = false;
  std::optional<int32_t> dataType;  // --data-type, --single, --double; open: the data's
  std::optional<std::string> reset;
  std::optional<int32_t> resetType;  // open: the reset file's own (double for text)
  double sampleTime = 1.0, offsetTime = 0.0;
  std::string sampleTimeText = "1", offsetText = "0";  // as given, for messages
  std::optional<long> steps;
  TextLayout layout;
  std::optional<std::string> inputFormat;
  bool accuracyCheck = true;
};

// Which shared rows a program takes, and the block they are for.
struct SharedRows {
  bool block = true;      // --block
  bool params = true;     // --param and the named parameters
  bool signal = true;     // the data input, its shape and type, its text layout and format
  bool resets = true;     // --reset, --reset-type
  bool timing = true;     // --sample-time, --offset
  bool steps = true;      // --steps
  bool accuracy = true;   // --no-accuracy-check
  std::string stepsHelp;  // --steps' help where the program's differs
  // The block (forBlock): its profile's named parameters are rows of their
  // own; a block without one takes the list (--param) alone.
  std::string blockName;
  const BlockProfile* profile = nullptr;
};

// The rows, bound to options, which must outlive them.
std::vector<OptionRow> runOptionRows(RunOptions& options, const SharedRows& which = {});
// The checks across the rows given, by name; throws UsageError.
void checkRunOptions(RunOptions& options, const std::set<std::string>& given,
                     const std::vector<OptionRow>& rows);

// The block a command line names, read before its rows are built (the rows
// of a block's named parameters depend on it): the value of --block, or
// where the program takes the block as its first argument (positional), the
// first argument that is no option; empty when none is given. The arguments
// are scanned against rows as the command line is, an option that no row
// has taken with its value, as every named parameter has one.
std::string blockArgument(const std::vector<std::string>& args, const std::vector<OptionRow>& rows,
                          ScanRules scan, bool positional);
// The shared rows for the block of a library file, and the scan's words
// for the named parameters of other blocks: "the block running_mean has no
// parameter --fcn (it takes no parameters)".
void forBlock(const std::string& blockFile, SharedRows& which, ScanRules& scan);

// The dialog parameters to run with: the list, else the profile's defaults
// with the named ones given (none for a block without a profile); each
// labelled as it was given.
std::vector<ParamValue> paramValues(const GivenParams& given, const BlockProfile* profile);

// "N" (1-D of width N) or "R,C" (R x C): a shape that an input can have,
// checked as --dims is (name: the setting's name in messages).
kit::Dims parseDims(const std::string& text, const std::string& name = "--dims");
// The same for sizes given as numbers.
kit::Dims checkedDims(const std::vector<int64_t>& sizes, const std::string& name,
                      const std::string& text);

// A number option's value: a decimal, nan, inf or -inf.
double numberOption(const std::string& name, const std::string& text);
// A named parameter's value: one of its names ("std"), else a number as
// numberOption reads it; other text is a UsageError that names the choices.
double namedParamValue(const NamedParam& param, const std::string& text);
// A data type option's value, by name.
int32_t dataTypeOption(const std::string& name, const std::string& text);

// How Python writes a setting: "running=True", "accuracy_check=False".
const Spelling& keywordSpelling();

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OPTIONS_RUN_OPTIONS_H
