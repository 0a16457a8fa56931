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
  size_t element = 0;  // 0-based, in the output's element order
  double block = 0.0, reference = 0.0;
  bool constant = false;  // every sample of the channel is the same: the reference is exactly 0
  uint64_t samples = 0;   // the samples of the channel the output covers
  double offset = 0.0;    // the channel's squared mean (magnitude) over its reference variance
};

class AccuracyCheck {
 public:
  explicit AccuracyCheck(const AccuracySetup& setup);
  // Takes one step's data input and reset, and the block's output for it,
  // as the ports hold them; adds to findings the first difference of each
  // channel not yet found: more than a relative 1e-8 (2^-12 in single) of
  // the reference, or of the squared mean (the mean's magnitude for the
  // standard deviation) where the reference is 0, or NaN where the
  // reference is not; for a channel whose samples are all the same (whose
  // reference is exactly 0), also any negative value. Throws std::invalid_argument for ports of
  // another shape than the set-up's.
  void step(const PortSignal& data, bool reset, const PortSignal& output,
            std::vector<AccuracyFinding>& findings);
  // The reference between steps: the count, the means, the squared
  // deviations and the channels found, each as doubles (all exact).
  std::vector<double> state() const;
  // Takes what state() gave under the same set-up; std::invalid_argument
  // for another length or a count out of range.
  void restore(const double* state, size_t size);

 private:
  // The block's sample counter restarts the statistics when it would pass
  // this; the reference restarts with it.
  static constexpr uint64_t COUNTER_LIMIT = 4294967295u;

  template <class T>
  void runningStep(const T* data, bool reset, const T* output,
                   std::vector<AccuracyFinding>& findings);
  // Rows first to end of the step, none of them at the counter's limit.
  template <class T>
  void runningRows(const T* data, const T* output, size_t first, size_t end,
                   std::vector<AccuracyFinding>& findings);
  // The rows of one channel of a frame, its count before them given.
  template <class T>
  void frameColumn(const T* data, const T* output, size_t j, size_t first, size_t end,
                   uint64_t before, std::vector<AccuracyFinding>& findings);
  // One sample per channel (sample-based input), with the reciprocals of
  // the count n and of n - 1 that every channel shares.
  template <class T>
  void sampleRows(const T* data, const T* output, double inverse, double inverseLess,
                  std::vector<AccuracyFinding>& findings);
  // Keeps each channel's first sample, or notes one that differs from it.
  template <class T>
  void noteSamples(const T* data, bool first);
  template <class T>
  void columnStep(const T* data, const T* output, std::vector<AccuracyFinding>& findings);
  void restart();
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
  void find(size_t channel, size_t element, double block, double variance, double meanSquare,
            uint64_t samples, std::vector<AccuracyFinding>& findings);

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
  std::vector<uint8_t> varied_;
  size_t unvaried_ = 0;  // channels of one sample-based step that have not varied yet
  std::vector<uint8_t> found_;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_PROFILES_ACCURACY_CHECK_H
