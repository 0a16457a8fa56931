// The host's reference statistics, compared with the block's output.
#include "sim/accuracy_check.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace plenvask::sim {

namespace {

// Recomputes the variance or standard deviation of each channel in double and reports where the
// block's output strays from it. The constructor fixes how the input splits into channels; each
// step then checks the sizes and goes to the running or the per-step computation, and both hand
// their results to compare. Running mode carries count, means and squares from step to step, so
// steps must come in the order the block saw them. A channel that has been reported stays silent
// for the life of the object, even after a reset.
constexpr double DOUBLE_TOLERANCE = 1e-8;
// Half of single precision's digits, as 1e-8 is about half of double's.
constexpr double SINGLE_TOLERANCE = 0x1p-12;

}  // namespace

AccuracyCheck::AccuracyCheck(const AccuracySetup& setup)
    : setup_(setup), tolerance_(setup.single ? SINGLE_TOLERANCE : DOUBLE_TOLERANCE) {
  const kit::Dims& dims = setup.dims;
  const bool matrix = dims.numDims == 2;
  const size_t width = static_cast<size_t>(dims.width);
  // Channels: running sample-based input has one per element; otherwise a
  // frame's columns, a sample-based matrix's columns, or one column of all.
  if (setup.running && !setup.frames) {
    // A 2 x 3 sample-based input gives six channels of one sample per step.
    rows_ = 1, columns_ = width;
  } else if (matrix && (setup.frames || (dims.dims[0] > 1 && dims.dims[1] > 1))) {
    // A 1 x 5 matrix is five channels of one sample with frames, but without them it falls through
    // to one channel of five samples.
    rows_ = static_cast<size_t>(dims.dims[0]), columns_ = static_cast<size_t>(dims.dims[1]);
  } else {
    rows_ = width, columns_ = 1;
  }
  found_.resize(columns_);
  // The state below is needed in running mode alone. meanIm_ stays empty for real input, so it
  // must not be indexed then.
  if (!setup.running) return;
  meanRe_.resize(columns_);
  squares_.resize(columns_);
  if (setup.complex) meanIm_.resize(columns_);
}

double AccuracyCheck::statistic(double variance) const {
  return setup_.standardDeviation ? std::sqrt(variance) : variance;
}

void AccuracyCheck::compare(size_t channel, size_t element, double block, double variance,
                            double meanSquare, std::vector<AccuracyFinding>& findings) {
  if (found_[channel]) return;
  const double reference = statistic(variance);
  // An infinite or NaN reference gives nothing to measure against, so the element is passed over
  // and the channel stays open for later ones.
  if (!std::isfinite(reference)) return;
  // A constant signal has a variance of 0, which would allow no rounding error at all; the size of
  // the mean then sets the scale.
  const double scale = reference != 0.0 ? std::fabs(reference) : statistic(meanSquare);
  // NaN needs its own test because comparisons with it are false. In double, a reference of 4
  // allows a difference of 4e-8.
  const bool lost = std::isnan(block) || std::fabs(block - reference) > tolerance_ * scale;
  if (!lost) return;
  found_[channel] = true;
  findings.push_back({element, block, reference});
}

void AccuracyCheck::step(const std::vector<double>& parts, bool reset,
                         const std::vector<double>& output,
                         std::vector<AccuracyFinding>& findings) {
  const size_t samples = rows_ * columns_;
  // Running mode yields an output for every sample, the other mode one per channel.
  const size_t outputs = setup_.running ? samples : columns_;
  if (parts.size() != samples * (setup_.complex ? 2 : 1) || output.size() < outputs)
    throw std::invalid_argument("the accuracy check takes " + std::to_string(samples) +
                                (setup_.complex ? " complex" : " real") + " samples and " +
                                std::to_string(outputs) + " outputs, not " +
                                std::to_string(parts.size()) + " parts and " +
                                std::to_string(output.size()) + " outputs");
  if (setup_.running)
    runningStep(parts, reset, output, findings);
  else
    columnStep(parts, output, findings);
}

void AccuracyCheck::runningStep(const std::vector<double>& parts, bool reset,
                                const std::vector<double>& output,
                                std::vector<AccuracyFinding>& findings) {
  const size_t stride = setup_.complex ? 2 : 1;
  // The reset acts before this step's samples, so they are the first of the new run.
  if (reset) {
    count_ = 0.0;
    std::fill(meanRe_.begin(), meanRe_.end(), 0.0);
    std::fill(meanIm_.begin(), meanIm_.end(), 0.0);
    std::fill(squares_.begin(), squares_.end(), 0.0);
  }
  for (size_t j = 0; j < columns_; ++j) {
    double meanRe = meanRe_[j], meanIm = setup_.complex ? meanIm_[j] : 0.0, squares = squares_[j];
    for (size_t k = 0; k < rows_; ++k) {
      const size_t element = j * rows_ + k;
      const double re = parts[element * stride];
      const double im = setup_.complex ? parts[element * stride + 1] : 0.0;
      // Welford's update: the squares of the deviations from the mean so far.
      const double count = count_ + static_cast<double>(k + 1);
      // The deltas use the mean before the update, and the product below multiplies them by the
      // distance from the mean after it. For samples 1 and 3: delta 2, mean 2, squares 2 * 1 = 2,
      // variance 2 / 1 = 2.
      const double deltaRe = re - meanRe, deltaIm = im - meanIm;
      meanRe += deltaRe / count;
      if (setup_.complex) meanIm += deltaIm / count;
      squares += deltaRe * (re - meanRe) + deltaIm * (im - meanIm);
      const double variance = count > 1.0 ? squares / (count - 1.0) : 0.0;
      const double meanSquare = meanRe * meanRe + meanIm * meanIm;
      compare(j, element, output[element], variance, meanSquare, findings);
    }
    meanRe_[j] = meanRe, squares_[j] = squares;
    if (setup_.complex) meanIm_[j] = meanIm;
  }
  // Advanced after the loop, since every channel must count from the same start.
  count_ += static_cast<double>(rows_);
}

void AccuracyCheck::columnStep(const std::vector<double>& parts, const std::vector<double>& output,
                               std::vector<AccuracyFinding>& findings) {
  const size_t stride = setup_.complex ? 2 : 1;
  const double n = static_cast<double>(rows_);
  for (size_t j = 0; j < columns_; ++j) {
    const double* column = parts.data() + j * rows_ * stride;
    double sumRe = 0.0, sumIm = 0.0;
    for (size_t k = 0; k < rows_; ++k) {
      sumRe += column[k * stride];
      if (setup_.complex) sumIm += column[k * stride + 1];
    }
    // The mean is complete before deviations are summed, which avoids subtracting two large sums.
    // Samples 1 and 3 give mean 2, squares 2 and variance 2.
    const double meanRe = sumRe / n, meanIm = sumIm / n;
    double squares = 0.0;
    for (size_t k = 0; k < rows_; ++k) {
      const double re = column[k * stride] - meanRe;
      const double im = setup_.complex ? column[k * stride + 1] - meanIm : 0.0;
      squares += re * re + im * im;
    }
    const double variance = rows_ > 1 ? squares / (n - 1.0) : 0.0;
    compare(j, j, output[j], variance, meanRe * meanRe + meanIm * meanIm, findings);
  }
}

}  // namespace plenvask::sim
