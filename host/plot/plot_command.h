// plenvask-plot's command line, beside the other programs': the shared rows
// of a simulation from files, the figure's own (its file, title and size),
// its help and checks; and its run through the simulation host, every
// step's ports kept for the figure. The drawing is the Python package's.
#ifndef PLENVASK_PLOT_PLOT_COMMAND_H
#define PLENVASK_PLOT_PLOT_COMMAND_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "sim/base/input_names.h"
#include "sim/options/command_line.h"
#include "sim/options/run_options.h"

namespace plenvask::plot {

inline constexpr const char* PROGRAM = "plenvask-plot";

// The figure the command line asks for.
struct FigureOptions {
  std::string output;                // --output: a .png, .svg or .pdf file
  std::optional<std::string> title;  // --title, as given
  int width = 800, height = 500;     // --size, in pixels at 100 dots per inch
};

// One port's steps as the run left them in the port (column-major).
struct RecordedPort {
  kit::Dims dims;
  int32_t dataType = 0;
  bool complex = false;
  std::vector<std::byte> bytes;  // every step's elements, one step after another
};

// What a run gives the drawing.
struct PlotRun {
  int status = 0;              // the exit status: the figure is drawn only for 0
  std::string err;             // what the program says on standard error: warnings, the failure
  std::string block;           // the library run
  std::vector<double> params;  // its dialog parameters as run
  size_t steps = 0;
  RecordedPort input, output;
  std::optional<std::vector<double>> resets;  // each step's reset value; none without the input
  std::optional<std::vector<std::string>> stamps;  // each step's time stamp, with --time-column
  sim::InputNames names;                           // the input's column and stamp names
};

class PlotCommand {
 public:
  // args: without the program's name. defaultBlock: the block when --block
  // is not given.
  PlotCommand(const std::vector<std::string>& args, std::string defaultBlock);
  PlotCommand(const PlotCommand&) = delete;
  PlotCommand& operator=(const PlotCommand&) = delete;

  // What the command line asks: a run, or the help, the version or a usage
  // error, whose text is text().
  sim::ReadCommandLine::Action action() const { return read_.action; }
  const std::string& text() const { return read_.text; }
  const sim::RunOptions& options() const { return options_; }
  const FigureOptions& figure() const { return figure_; }
  // --sample-time or --offset was given: the figure is drawn against time.
  bool timed() const;

  // The simulation, its inputs checked apart from the figure's file.
  PlotRun run();

 private:
  std::vector<sim::OptionRow> rows(const sim::SharedRows& which);
  void check(const std::set<std::string>& given, const std::vector<sim::OptionRow>& rows);

  std::string defaultBlock_;
  sim::RunOptions options_;
  FigureOptions figure_;
  std::optional<std::string> size_;
  sim::ReadCommandLine read_;
};

}  // namespace plenvask::plot

#endif  // PLENVASK_PLOT_PLOT_COMMAND_H
