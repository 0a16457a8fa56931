// Simulation inputs read from .npy files: the data as S steps of the array's
// trailing dimensions, the reset values as a 1-D array.
#ifndef PLENVASK_SIM_INPUT_NPY_SOURCE_H
#define PLENVASK_SIM_INPUT_NPY_SOURCE_H

#include <istream>
#include <string>
#include <vector>

#include "kit/block_host.h"
#include "sim/base/npy_format.h"
#include "sim/base/uninitialised_buffer.h"
#include "sim/input/data_source.h"
#include "sim/input/signal_file.h"

namespace plenvask::sim {

// A float64, float32, complex128 or complex64 array of 1 to 3 dimensions:
// (S,) is S steps of one sample, (S, W) S steps of width W, (S, R, C) S steps
// of R x C, element (k, j) of step s being a[s, k, j].
class NpyDataSource : public DataSource {
 public:
  // format: the data input's; with DTYPE_SINGLE each value is rounded to
  // single precision, and a complex input takes a real array's values as
  // x + 0i. A complex array makes the input complex whatever format says.
  NpyDataSource(std::istream& in, std::string name, ElementFormat format);
  const kit::Dims& dims() const { return dims_; }
  // Whether the steps are (re, im) pairs: a complex array or input.
  bool complex() const { return complex_; }
  // Whether the array holds single-precision values (float32, complex64).
  bool singleData() const { return header_.itemSize == (header_.kind == 'c' ? 8u : 4u); }
  // Whether each value is rounded to single precision; before the first step.
  void setSingle(bool single) { single_ = single; }
  // Takes the steps from these columns of a 2-D array, in this order, given
  // by their numbers from 1 (--columns); before the first step. Throws
  // UsageError for another shape, a name or a column that is not there.
  void selectColumns(const std::vector<std::string>& columns);
  bool next(std::vector<double>& parts) override;
  // A C-order array of the port's type and complexity in this machine's
  // byte order, copied in with the tiled layout copy.
  bool writesInto(const PortSignal& port) const override;
  bool nextInto(const PortSignal& port) override;
  std::optional<uint64_t> totalSteps() const override { return steps_; }

 private:
  // The next step's bytes in buffer_, read in with its chunk; null at the
  // end of the array.
  const unsigned char* nextStep();
  // Reads the next chunk of steps (C order), growing the buffer as the
  // bytes arrive.
  void fillChunk();
  void storeParts(const unsigned char* stepData, std::vector<double>& parts) const;

  std::istream& in_;
  std::string name_;
  bool single_;
  NpyHeader header_;
  bool complex_;
  kit::Dims dims_;
  uint64_t steps_ = 0, stepsDone_ = 0, bytesRead_ = 0;
  size_t arrayElements_ = 0;     // per step of the array
  size_t elements_ = 0;          // per step of the data input
  std::vector<size_t> columns_;  // the array's columns taken, from 0; empty: every element
  UninitialisedBuffer<unsigned char> buffer_;  // C order: a chunk of steps; Fortran: everything
  uint64_t bufferFirst_ = 0, bufferSteps_ = 0;
};

// A 1-D array of any integer, boolean or floating type, at least one value
// per step.
class NpyResetSource : public ResetSource {
 public:
  NpyResetSource(std::istream& in, std::string name);
  // The host data type the array's type stands for: its own for the host's
  // types, single for float16, double for 64-bit integers.
  int32_t naturalType() const { return naturalType_; }
  // The type to give the values in; checks that each value fits it.
  void setType(int32_t dtype) { dtype_ = dtype; }
  double next(long step) override;

 private:
  std::string name_;
  NpyHeader header_;
  UninitialisedBuffer<unsigned char> data_;  // the elements as the file holds them
  int32_t naturalType_ = 0, dtype_ = 0;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_NPY_SOURCE_H
