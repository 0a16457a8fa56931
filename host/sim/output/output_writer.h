// Where a simulation's output steps go: text lines as plenvask-sim has always
// written them, a CSV table with a header, or a .npy array; and --last, which
// keeps only the last step.
#ifndef PLENVASK_SIM_OUTPUT_OUTPUT_WRITER_H
#define PLENVASK_SIM_OUTPUT_OUTPUT_WRITER_H

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "sim/base/output_shape.h"
#include "sim/base/signal_elements.h"
#include "sim/output/output_file.h"

namespace plenvask::sim {

class TimeStamps;

class OutputWriter {
 public:
  virtual ~OutputWriter() = default;
  // One step's output elements (pairs when complex), each held exactly in a
  // double; step counts from 1.
  virtual void write(long step, const double* values) = 0;
  // The same step as the output port holds it; by default its elements as
  // doubles to write().
  virtual void writePort(long step, const PortSignal& port);
  // Writes whatever is still held and flushes; the writer takes no more
  // steps.
  virtual void finish() = 0;
  // Ends the writer when a failure ended the run: the steps done are kept in
  // a readable file as finish keeps them, but what stands for the whole run
  // (--last's step) is not written.
  virtual void finishAfterFailure() { finish(); }

 private:
  std::vector<double> portValues_;  // a port's elements as doubles, for write()
};

// One line a step: the elements in their shortest round-trip decimals,
// separated by commas. flushEachLine: every line is flushed as it is written.
std::unique_ptr<OutputWriter> makeTextWriter(std::ostream& out, const OutputShape& shape,
                                             bool flushEachLine);

// A header line, step,time,y1,y2,... (y(k,j) for a matrix output), then one
// line a step; time is offset + (step - 1) x sampleTime.
std::unique_ptr<OutputWriter> makeCsvWriter(std::ostream& out, const OutputShape& shape,
                                            double sampleTime, double offsetTime,
                                            bool flushEachLine);

// What a CSV table takes from its input: the names of the input's columns,
// which name the output's elements where there is one for each; and the
// input's time stamps, which stand for the computed time, under timeName.
struct CsvColumns {
  std::vector<std::string> names;
  std::string timeName;
  std::shared_ptr<TimeStamps> timeStamps;
};
std::unique_ptr<OutputWriter> makeCsvWriter(std::ostream& out, const OutputShape& shape,
                                            double sampleTime, double offsetTime,
                                            bool flushEachLine, const CsvColumns& columns);

// A .npy array of shape (steps,) + the output's dimensions, float64 (float32
// for single, complex for complex outputs). To a file that can seek the
// steps are streamed and the header is rewritten with their count as they
// go; to one that cannot they are held until finish. A failed write leaves
// the array cut back to its whole steps where the file can be cut. Throws
// InputError "cannot write 'NAME': REASON".
std::unique_ptr<OutputWriter> makeNpyWriter(OutputFile& file, const OutputShape& shape);

// Hands only the last step it is given to inner, at finish; after a failure
// nothing.
std::unique_ptr<OutputWriter> makeLastStepWriter(std::unique_ptr<OutputWriter> inner,
                                                 const OutputShape& shape);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OUTPUT_OUTPUT_WRITER_H
