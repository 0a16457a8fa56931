// An accurate reference of each channel's statistic, kept beside the block
// to tell when its one-pass sums have lost the result: Welford's update in
// running mode, a two-pass computation per step otherwise, in double.
#ifndef PLENVASK_SIM_ACCURACY_CHECK_H
#define PLENVASK_SIM_ACCURACY_CHECK_H

#include <cstddef>
#include <vector>

#include "kit/block_host.h"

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
};

class AccuracyCheck {
 public:
  explicit AccuracyCheck(const AccuracySetup& setup);
  // Takes one step's data parts (pairs when complex) and reset, and the
  // block's output for it; adds to findings the first difference of each
  // channel not yet found: more than a relative 1e-8 (2^-12 in single) of
  // the reference, or of the squared mean (the mean's magnitude for the
  // standard deviation) where the reference is 0, or NaN where the
  // reference is not. Throws std::invalid_argument for parts of another
  // count than the setup's, or an output with fewer elements.
  void step(const std::vector<double>& parts, bool reset, const std::vector<double>& output,
            std::vector<AccuracyFinding>& findings);

 private:
  void runningStep(const std::vector<double>& parts, bool reset, const std::vector<double>& output,
                   std::vector<AccuracyFinding>& findings);
  void columnStep(const std::vector<double>& parts, const std::vector<double>& output,
                  std::vector<AccuracyFinding>& findings);
  // The statistic of a variance and the scale its error is measured against.
  double statistic(double variance) const;
  void compare(size_t channel, size_t element, double block, double variance, double meanSquare,
               std::vector<AccuracyFinding>& findings);

  AccuracySetup setup_;
  size_t rows_ = 1, columns_ = 1;  // samples per channel and step, channels
  double tolerance_;
  // Running mode: the samples every channel has had since the start or the
  // last reset (the same for all), and each channel's mean and sum of
  // squared deviations, kept apart so that a wide input costs two or three
  // doubles a channel.
  double count_ = 0.0;
  std::vector<double> meanRe_, meanIm_, squares_;
  std::vector<bool> found_;  // each channel is told once
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_ACCURACY_CHECK_H
