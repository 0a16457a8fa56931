// Where a simulation's inputs come from, step by step: a text file or a
// NumPy array for the data, either for the reset values.
#ifndef PLENVASK_SIM_INPUT_DATA_SOURCE_H
#define PLENVASK_SIM_INPUT_DATA_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/base/signal_elements.h"

namespace plenvask::sim {

class DataSource {
 public:
  virtual ~DataSource() = default;
  // The parts of the next step (pairs when complex), each exactly
  // representable in the data input's type; false at the end of the input.
  // Throws InputError for malformed input.
  virtual bool next(std::vector<double>& parts) = 0;
  // Whether nextInto() can write the steps straight into a port like this
  // one: the source holds them in its type and complexity already.
  virtual bool writesInto(const PortSignal& port) const {
    static_cast<void>(port);
    return false;
  }
  // The next step written into the port, every element of it, as next()
  // gives it; false at the end of the input. Only where writesInto(port).
  virtual bool nextInto(const PortSignal& port) {
    static_cast<void>(port);
    return false;
  }
  // The number of steps of the whole input, when the input tells it ahead.
  virtual std::optional<uint64_t> totalSteps() const { return std::nullopt; }
  // How much of the input has been read, from 0 to 1, when that is known.
  virtual std::optional<double> fractionRead() { return std::nullopt; }
  // Where a step's element (0-based) comes from in a table, for messages:
  // "column 3 ('current')"; empty where the input has no columns. May be
  // asked from any thread.
  virtual std::string elementColumn(size_t) const { return ""; }
};

class ResetSource {
 public:
  virtual ~ResetSource() = default;
  // The reset value for the given step (1-based), exactly held in a double.
  // Throws InputError for a malformed value or an input that ends too soon.
  virtual double next(long step) = 0;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_DATA_SOURCE_H
