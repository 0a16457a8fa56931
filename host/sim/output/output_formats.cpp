// The output formats and the writer a request gets.
#include "sim/output/output_formats.h"

#include "sim/base/format_table.h"
#include "sim/output/threaded_writer.h"

namespace plenvask::sim {

namespace {

std::unique_ptr<OutputWriter> makeText(std::ostream& out, OutputFile*, const OutputShape& shape,
                                       const OutputRequest& request) {
  return makeTextWriter(out, shape, request.interactive);
}

std::unique_ptr<OutputWriter> makeCsv(std::ostream& out, OutputFile*, const OutputShape& shape,
                                      const OutputRequest& request) {
  return makeCsvWriter(out, shape, request.sampleTime, request.offsetTime, request.interactive,
                       request.csv);
}

std::unique_ptr<OutputWriter> makeNpy(std::ostream&, OutputFile* file, const OutputShape& shape,
                                      const OutputRequest&) {
  // This format writes to file and ignores out, so file must not be null here. The writer keeps a
  // reference to it, so the file must outlive the writer.
  return makeNpyWriter(*file, shape);
}

}  // namespace

const std::vector<OutputFormat>& outputFormats() {
  // The order matters: outputFormatOf falls back to the first entry. Text has no extension, so a
  // path never selects it by name ending.
  static const std::vector<OutputFormat> formats = {
      {"text", nullptr, true, makeText},
      {"csv", ".csv", true, makeCsv},
      {"npy", ".npy", false, makeNpy},
  };
  return formats;
}

std::string outputFormatNames() {
  return formatNames(outputFormats());
}

const OutputFormat* outputFormatNamed(const std::string& name) {
  return formatNamed(outputFormats(), name);
}

const OutputFormat& outputFormatOf(const OutputRequest& request) {
  if (request.format) {
    // A name that matches no format is no error here: the choice goes on to the path's extension,
    // then to text.
    const OutputFormat* named = outputFormatNamed(*request.format);
    if (named != nullptr) return *named;
  }
  // Without a format name, out.npy selects npy, while a path with no listed extension, or no path,
  // gets text.
  if (request.path)
    for (const OutputFormat& format : outputFormats())
      if (format.extension != nullptr && hasExtension(*request.path, format.extension))
        return format;
  return outputFormats().front();
}

std::unique_ptr<OutputWriter> makeStepWriter(const OutputRequest& request, std::ostream& out,
                                             OutputFile* file, const OutputShape& shape) {
  const OutputFormat& format = outputFormatOf(request);
  std::unique_ptr<OutputWriter> writer = format.make(out, file, shape, request);
  // This comes before the threading choice, so a last-step writer never gets a thread: the writer
  // it wraps is handed at most one step, at finish.
  if (request.last) return makeLastStepWriter(std::move(writer), shape);
  // Lines are formatted on a thread of their own, unless each must go out as
  // soon as its step is done.
  if (format.lines && !request.interactive) writer = makeThreadedWriter(std::move(writer), shape);
  return writer;
}

}  // namespace plenvask::sim
