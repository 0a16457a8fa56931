// The options of plenvask-sim that choose how signals are kept: text layouts,
// .npy files, output formats, and what the run tells the user on the way.
#ifndef PLENVASK_CLI_FORMAT_OPTIONS_H
#define PLENVASK_CLI_FORMAT_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace plenvask::cli {

struct FormatOptions {
  bool header = false;                      // --header: the first data line names the columns
  std::vector<std::string> columns;         // --columns: numbers or names; empty: every column
  std::optional<char> delimiter;            // --delimiter: the only separator
  bool decimalComma = false;                // --decimal-comma
  std::optional<std::string> inputFormat;   // "text" or "npy"; open: by the file name
  std::optional<std::string> outputFormat;  // "text", "csv" or "npy"; open: by the file name
  bool last = false;                        // --last: only the last step is written
  std::optional<bool> progress;             // --progress / --no-progress; open: on a terminal
  bool accuracyCheck = true;                // off with --no-accuracy-check
  bool resetTypeGiven = false;              // --reset-type was given
};

// The options' texts as the option library reads them.
struct FormatRaw {
  std::string columns, delimiter, inputFormat, outputFormat;
  bool header = false, decimalComma = false, last = false, progress = false, noProgress = false,
       noAccuracyCheck = false;
};

void addFormatOptions(CLI::App& app, FormatRaw& raw);
// Checks the texts; throws sim::UsageError.
FormatOptions checkFormatOptions(const CLI::App& app, const FormatRaw& raw);

// The options above, by name, for the modes that take none of them.
extern const std::vector<const char*> FORMAT_OPTION_NAMES;

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_FORMAT_OPTIONS_H
