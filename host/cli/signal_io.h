// The inputs and the output of a simulation, as the options and the file
// names choose them: text tables or .npy arrays in, text, CSV or .npy out.
#ifndef PLENVASK_CLI_SIGNAL_IO_H
#define PLENVASK_CLI_SIGNAL_IO_H

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "kit/block_host.h"
#include "sim/data_source.h"
#include "sim/output_writer.h"

namespace plenvask::cli {

// The data input opened: its source, its shape, whether it is complex, and
// what reading its first lines has to tell the user.
struct DataInput {
  std::unique_ptr<sim::DataSource> source;
  kit::Dims dims;
  bool complex = false;
  std::vector<std::string> warnings;
};

// Reads the data input's header (and the first data line of a text table)
// from in, the file path (or "-") named name in messages. Throws InputError
// or UsageError.
DataInput openDataInput(const Options& options, std::istream& in, const std::string& path,
                        const std::string& name);

// The reset input opened; resetType is set to the type its values are in.
std::unique_ptr<sim::ResetSource> openResetInput(const Options& options, std::istream& in,
                                                 const std::string& path, const std::string& name,
                                                 int32_t& resetType);

// Whether the output is a .npy array (--output-format npy, or a name ending in .npy).
bool writesNpy(const Options& options);

// The writer of the chosen format; namedFile: out is a file of its own.
std::unique_ptr<sim::OutputWriter> makeOutputWriter(const Options& options, std::ostream& out,
                                                    bool namedFile, const sim::OutputShape& shape);

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_SIGNAL_IO_H
