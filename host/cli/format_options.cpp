// The format options read and checked.
#include "cli/format_options.h"

#include <CLI/CLI.hpp>

#include "cli/help_text.h"
#include "sim/csv_layout.h"
#include "sim/sim_errors.h"

namespace plenvask::cli {

// Registers the layout, format and message options with CLI11 and turns their parsed texts into a
// FormatOptions. addFormatOptions binds each option to a field of FormatRaw, the caller parses,
// and checkFormatOptions then reads both the fields and the app's counts, throwing sim::UsageError
// at the first text it refuses. A new option belongs in this list as well as in addFormatOptions,
// or modes that refuse the list will accept it; each name here must be registered, because CLI11's
// count throws for an unknown one.
const std::vector<const char*> FORMAT_OPTION_NAMES = {
    "--header",        "--columns", "--delimiter", "--decimal-comma", "--input-format",
    "--output-format", "--last",    "--progress",  "--no-progress",   "--no-accuracy-check"};

// The input's layout under the signal options, the output's form and the
// messages under the output options.
void addFormatOptions(CLI::App& app, FormatRaw& raw) {
  // The default group applies to options added after it is set. The function leaves it at Output,
  // so a caller that adds more options must set its own again.
  app.option_defaults()->group(GROUP_SIGNAL);
  app.add_flag("--header", raw.header, "the input's first data line names its columns");
  app.add_option("--columns", raw.columns,
                 "take the data input from these columns, in this order: 1-based numbers or "
                 "header names, separated by commas")
      ->type_name("LIST");
  app.add_option("--delimiter", raw.delimiter,
                 "the only separator of the input's values: , ; | tab or space")
      ->type_name("C");
  app.add_flag("--decimal-comma", raw.decimalComma,
               "read 1,5 as 1.5 (needs a --delimiter other than ',')");
  app.add_option("--input-format", raw.inputFormat,
                 "text or npy (default: npy for a name ending in .npy, else text)")
      ->type_name("F");
  app.option_defaults()->group(GROUP_OUTPUT);
  app.add_option("--output-format", raw.outputFormat,
                 "text, csv or npy (default: npy for a name ending in .npy, else text)")
      ->type_name("F");
  app.add_flag("--last", raw.last, "write only the last step's output");
  app.add_flag("--progress", raw.progress, "show the progress line even off a terminal");
  app.add_flag("--no-progress", raw.noProgress, "never show the progress line");
  app.add_flag("--no-accuracy-check", raw.noAccuracyCheck,
               "do not compare the output with the host's accurate reference");
}

namespace {

// Gives nullopt when the option was not given; a given text must match an allowed word exactly,
// letter case included.
std::optional<std::string> choice(const CLI::App& app, const char* name, const std::string& text,
                                  const std::vector<std::string>& allowed) {
  if (app.count(name) == 0) return std::nullopt;
  for (const std::string& word : allowed)
    if (text == word) return text;
  std::string list;
  // Three words are joined as "text, csv or npy", two as "text or npy".
  for (size_t i = 0; i < allowed.size(); ++i)
    list += (i == 0 ? "" : i + 1 == allowed.size() ? " or " : ", ") + allowed[i];
  throw sim::UsageError(std::string(name) + ": expected " + list + ", found '" + text + "'");
}

}  // namespace

FormatOptions checkFormatOptions(const CLI::App& app, const FormatRaw& raw) {
  FormatOptions options;
  options.header = raw.header;
  options.decimalComma = raw.decimalComma;
  options.last = raw.last;
  options.accuracyCheck = !raw.noAccuracyCheck;
  // Not one of the options added here: the caller must have registered --reset-type on the same
  // app.
  options.resetTypeGiven = app.count("--reset-type") > 0;
  if (raw.progress && raw.noProgress)
    throw sim::UsageError("--progress and --no-progress exclude each other");
  // With neither flag the value stays unset, which is distinct from false; with --no-progress
  // alone, raw.progress is false and is the value stored.
  if (raw.progress || raw.noProgress) options.progress = raw.progress;
  if (app.count("--columns") > 0) {
    options.columns = sim::splitColumnList(raw.columns);
    for (const std::string& column : options.columns)
      if (column.empty())
        throw sim::UsageError(
            "--columns: expected column numbers or names separated by commas, "
            "found '" +
            raw.columns + "'");
  }
  if (app.count("--delimiter") > 0) {
    options.delimiter = sim::delimiterFromName(raw.delimiter);
    if (!options.delimiter)
      throw sim::UsageError("--delimiter: expected , ; | tab or space, found '" + raw.delimiter +
                            "'");
  }
  // A comma cannot both separate values and mark decimals. Leaving the delimiter open is refused
  // too, so this check has to follow the parsing of --delimiter.
  if (options.decimalComma && (!options.delimiter || *options.delimiter == ','))
    throw sim::UsageError("--decimal-comma needs --delimiter ';', '|', tab or space");
  options.inputFormat = choice(app, "--input-format", raw.inputFormat, {"text", "npy"});
  options.outputFormat = choice(app, "--output-format", raw.outputFormat, {"text", "csv", "npy"});
  return options;
}

}  // namespace plenvask::cli
