// The formats a signal file is read in, one entry each: plain text and CSV
// tables, and NumPy arrays; for the data input and for the reset input.
// Every front end that reads a file reads it through these entries.
#ifndef PLENVASK_SIM_INPUT_INPUT_FORMATS_H
#define PLENVASK_SIM_INPUT_INPUT_FORMATS_H

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "sim/base/input_names.h"
#include "sim/input/csv_layout.h"
#include "sim/input/data_source.h"

namespace plenvask::sim {

// What a front end asks of a data input file.
struct DataRequest {
  std::istream* in = nullptr;  // the file's bytes
  std::string path;            // as given; "-" for standard input
  std::string name;            // the file in messages
  std::optional<kit::Dims> dims;
  bool complex = false;
  // The data input's type; open: the data's own (single for float32 or
  // complex64 arrays, double otherwise).
  std::optional<int32_t> dataType;
  TextLayout layout;  // how a text table is laid out
};

// The data input opened: its source, what the host proposes to the block,
// and what reading the file's first lines has to tell the user.
struct DataInput {
  std::unique_ptr<DataSource> source;
  kit::Dims dims;
  bool complex = false;
  int32_t dataType = 0;
  std::vector<std::string> warnings;
  // A text table's names of the data input's columns, and of its time
  // column; empty without a header.
  InputNames names;
};

struct ResetRequest {
  std::istream* in = nullptr;
  std::string path, name;
  std::optional<int32_t> resetType;  // open: the file's own (double for text)
};

struct ResetInput {
  std::unique_ptr<ResetSource> source;
  int32_t resetType = 0;
};

struct InputFormat {
  const char* name;       // as --input-format names it
  const char* extension;  // the file names it claims; null for the format of any other name
  // Read the header (and the first data line of a text table); throw
  // InputError or UsageError.
  DataInput (*openData)(const DataRequest& request);
  ResetInput (*openReset)(const ResetRequest& request);
};

const std::vector<InputFormat>& inputFormats();
// "text or npy": the names, for messages and help.
std::string inputFormatNames();
// The format named so (null when none is), and the one a path is read in:
// that of its extension, else the format of any other name.
const InputFormat* inputFormatNamed(const std::string& name);
const InputFormat& inputFormatOf(const std::string& path);

// "a .npy input", "a text input": an input of the format, in messages.
std::string inputOfFormat(const InputFormat& format);
// An option of the data input's reading (option, marked for the formats
// that read it: OptionRow::formats) given for an input of format: throws
// UsageError "--delimiter does not apply to a .npy input" where the format
// is not among them. An option marked for no format holds for every one.
void checkFormatReads(const InputFormat& format, const std::string& option,
                      const std::vector<std::string>& formats);

// The data input of path in the format given, or else the one of its name.
DataInput openDataInput(const DataRequest& request, const std::optional<std::string>& format);
// The reset input, in the format of its name.
ResetInput openResetInput(const ResetRequest& request);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_INPUT_FORMATS_H
