// The formats a simulation's output is written in, one entry each: the step
// lines, a CSV table and a NumPy array.
#ifndef PLENVASK_SIM_OUTPUT_OUTPUT_FORMATS_H
#define PLENVASK_SIM_OUTPUT_OUTPUT_FORMATS_H

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/output/output_file.h"
#include "sim/output/output_writer.h"

namespace plenvask::sim {

// What a front end asks of the output.
struct OutputRequest {
  std::optional<std::string> path;    // none or "-": standard output
  std::optional<std::string> format;  // open: the one of the path's extension, else text
  bool last = false;                  // only the last step
  bool interactive = false;           // each line goes out as soon as its step is done
  double sampleTime = 1.0, offsetTime = 0.0;
  CsvColumns csv;  // what a CSV table carries of the input
};

struct OutputFormat {
  const char* name;       // as --output-format names it
  const char* extension;  // the file names it claims; null for none
  bool lines;             // written in whole lines (through a line sink)
  // out: a lines format's stream; file: a binary format's file.
  std::unique_ptr<OutputWriter> (*make)(std::ostream& out, OutputFile* file,
                                        const OutputShape& shape, const OutputRequest& request);
};

const std::vector<OutputFormat>& outputFormats();
// "text, csv or npy": the names, for messages and help.
std::string outputFormatNames();
const OutputFormat* outputFormatNamed(const std::string& name);
// The format given, else the one of the path's extension, else text.
const OutputFormat& outputFormatOf(const OutputRequest& request);

// The writer of the request's format over out (a lines format) or file (a
// binary one), with --last's and the formatting thread's wrappers as the
// request asks.
std::unique_ptr<OutputWriter> makeStepWriter(const OutputRequest& request, std::ostream& out,
                                             OutputFile* file, const OutputShape& shape);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OUTPUT_OUTPUT_FORMATS_H
