// An accurate reference of each channel's statistic, kept beside the block
// to tell when its one-pass sums have lost the result: Welford's update in
// running mode, a two-pass computation per step otherwise, in double.
#ifndef PLENVASK_SIM_PROFILES_ACCURACY_CHECK_H
#define PLENVASK_SIM_PROFILES_ACCURACY_CHECK_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/block_host.h"
#include "sim/base/signal_elements.h"

namespace plenvask::sim {

struct AccuracySetup {
  bool running = false;
  bool standardDeviation = false;
  bool frames = false;
  bool complex = false;
  bool single = false;                    // the block computes in single precision
  kit::Dims dims = kit::Dims::vector(1);  // the data input's
};

// An output element that differs from the reference.
struct AccuracyFinding {
  size_t step = 0;     // of the steps checked together, from 0
  size_t element = 0;  // 0-based, in the output's element order
  double block = 0.0, reference = 0.0;
  bool constant = false;  // every sample of the channel is the same: the reference is exactly 0
  uint64_t samples = 0;   // the samples of the channel the output covers
  double offset = 0.0;    // the channel's squared mean (magnitude) over its reference variance
};

class AccuracyCheck {
 public:
  explicit AccuracyCheck(const AccuracySetup& setup);
  // Takes count consecutive steps' data input, resets (resets[i] non-zero
  // where step i reset; null: none did) and the block's output for them;
  // adds to findings, in step order and within a step in element order,
  // the first difference of each channel not yet found: more than a
  // relative 1e-8 (2^-12 in single) of the reference, or of the squared
  // mean (the mean's magnitude for the standard deviation) where the
  // reference is 0, or NaN where the reference is not; for a channel whose
  // samples are all the same (whose reference is exactly 0), also any
  // negative value. Throws std::invalid_argument for ports of another shape
  // than the set-up's.
  void steps(const PortSteps& data, const uint8_t* resets, const PortSteps& output, size_t count,
             std::vector<AccuracyFinding>& findings);
  // One step, as the ports hold it.
  void step(const PortSignal& data, bool reset, const PortSignal& output,
            std::vector<AccuracyFinding>& findings);
  // The reference between steps: the count, the means, the squared
  // deviations and the channels found, each as doubles (all exact).
  std::vector<double> state() const;
  // Takes what state() gave under the same set-up; std::invalid_argument
  // for another length or a count out of range.
  void restore(const double* state, size_t size);

 private:
  // Rows of channels as the loops read them: row r's channel c (its parts
  // side by side when complex) at r * stride + c parts from data; a
  // running output likewise, a non-running output's one row at output.
  template <class T>
  struct Rows {
    const T* data;
    size_t dataStride;
    const T* output;
    size_t outputStride;
    size_t first, count;  // the channels [first, first + count)
  };

  // The block's sample counter restarts the statistics when it would pass
  // this; the reference restarts with it.
  static constexpr uint64_t COUNTER_LIMIT = 4294967295u;

  template <class T>
  void typedSteps(const PortSteps& data, const uint8_t* resets, const PortSteps& output,
                  size_t count, std::vector<AccuracyFinding>& findings);
  // Sample-based running input: each step one row of every channel.
  template <class T>
  void sampleSteps(const PortSteps& data, const uint8_t* resets, const PortSteps& output,
                   size_t count, std::vector<AccuracyFinding>& findings);
  // The same for a matrix given in C order, put in the ports' order.
  template <class T>
  void portOrderSteps(const PortSteps& data, const uint8_t* resets, const PortSteps& output,
                      size_t count, std::vector<AccuracyFinding>& findings);
  // Running frames: each step rows_ rows of its channels.
  template <class T>
  void frameStep(const Rows<T>& rows, size_t step, std::vector<AccuracyFinding>& findings);
  // Non-running input: each step's columns, or one column of every step.
  template <class T>
  void columnSteps(const PortSteps& data, const PortSteps& output, size_t count,
                   std::vector<AccuracyFinding>& findings);
  // Welford's update over n rows, before samples in each channel ahead of
  // them; weighted: the frames' form, the new mean as a weighted sum. The
  // first picks the loop for the set-up and the rows (one channel, or
  // many side by side).
  template <class T, bool WEIGHTED, class Found>
  void runningRows(const Rows<T>& rows, size_t n, uint64_t before, const Found& found);
  template <class T, bool COMPLEX, bool WEIGHTED, bool ONE, bool ROOT, class Found>
  void runningRows(const Rows<T>& rows, size_t n, uint64_t before, const Found& found);
  // The two-pass statistics of each channel over its rows_ rows.
  template <class T, bool COMPLEX, class Found>
  void twoPass(const Rows<T>& rows, const Found& found);
  // Rows of the channels of a step or of steps in C order, or gathered
  // from the ports' column-major order into scratch_ in groups of channels.
  template <class T, class Each>
  void inGroups(const T* data, size_t dataStride, const T* output, size_t outputStride,
                size_t channels, bool running, const Each& each);
  void restart(size_t first, size_t count);
  // values as doubles: themselves, or converted into `into`.
  template <class T>
  static const double* asDoubles(const T* values, size_t count, std::vector<double>& into);
  // Whether the block's value has lost the reference statistic of variance;
  // meanSquare: the channel's squared mean, the scale where the reference is 0.
  bool lost(double block, double variance, double meanSquare) const;
  // The same for a channel whose samples are all the same, whose exact
  // statistic is 0: a negative or NaN value is lost whatever its size, and a
  // positive one past the tolerance of the mean's magnitude, as a standard
  // deviation (a variance past its square), so both statistics tell alike.
  bool lostConstant(double block, double meanSquare) const {
    if (!(block >= 0.0)) return true;
    return setup_.standardDeviation ? block > tolerance_ * std::sqrt(meanSquare)
                                    : block > tolerance_ * tolerance_ * meanSquare;
  }
  AccuracyFinding finding(size_t channel, double block, double variance, double meanSquare,
                          uint64_t samples);

  AccuracySetup setup_;
  size_t rows_ = 1, columns_ = 1;  // samples per channel and step, channels
  double tolerance_;
  uint64_t count_ = 0;  // the samples every channel holds: all hold the same
  // Each channel's mean (both parts; the imaginary one for complex input) and sum of squared
  // deviations (Welford's update), and whether its loss was found already.
  std::vector<double> meanRe_, meanIm_, squares_;
  // Each channel's first sample since the start (both parts), and whether a
  // later one differed from it: running mode only.
  std::vector<double> firstRe_, firstIm_;
  std::vector<uint64_t> varied_;  // 0, or all bits set: as wide as the sums, for the vector loops
  std::vector<uint8_t> found_;
  // A group of channels' rows, the data's and the output's, gathered out
  // of the ports' order; and a non-running group's sums.
  std::vector<unsigned char> scratch_, outputScratch_;
  std::vector<double> sumRe_, sumIm_, groupSquares_, firstRow_;
  std::vector<uint64_t> groupVaried_;
  // A single-precision row and its output as doubles.
  std::vector<double> row_, outputRow_;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_PROFILES_ACCURACY_CHECK_H
