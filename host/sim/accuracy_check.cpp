// The host's reference statistics, compared with the block's output.
#include "sim/accuracy_check.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace plenvask::sim {

namespace {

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
    rows_ = 1, columns_ = width;
  } else if (matrix && (setup.frames || (dims.dims[0] > 1 && dims.dims[1] > 1))) {
    rows_ = static_cast<size_t>(dims.dims[0]), columns_ = static_cast<size_t>(dims.dims[1]);
  } else {
    rows_ = width, columns_ = 1;
  }
  channels_.resize(columns_);
}

double AccuracyCheck::statistic(double variance) const {
  return setup_.standardDeviation ? std::sqrt(variance) : variance;
}

void AccuracyCheck::compare(Channel& channel, size_t element, double block, double variance,
                            double meanSquare, std::vector<AccuracyFinding>& findings) const {
  if (channel.found) return;
  const double reference = statistic(variance);
  if (!std::isfinite(reference)) return;
  const double scale = reference != 0.0 ? std::fabs(reference) : statistic(meanSquare);
  const bool lost = std::isnan(block) || std::fabs(block - reference) > tolerance_ * scale;
  if (!lost) return;
  channel.found = true;
  findings.push_back({element, block, reference});
}

void AccuracyCheck::step(const std::vector<double>& parts, bool reset,
                         const std::vector<double>& output,
                         std::vector<AccuracyFinding>& findings) {
  const size_t samples = rows_ * columns_;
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
  for (size_t j = 0; j < columns_; ++j) {
    Channel& channel = channels_[j];
    if (reset) channel.count = channel.meanRe = channel.meanIm = channel.squares = 0.0;
    for (size_t k = 0; k < rows_; ++k) {
      const size_t element = j * rows_ + k;
      const double re = parts[element * stride];
      const double im = setup_.complex ? parts[element * stride + 1] : 0.0;
      // Welford's update: the squares of the deviations from the mean so far.
      channel.count += 1.0;
      const double deltaRe = re - channel.meanRe, deltaIm = im - channel.meanIm;
      channel.meanRe += deltaRe / channel.count;
      if (setup_.complex) channel.meanIm += deltaIm / channel.count;
      channel.squares += deltaRe * (re - channel.meanRe) + deltaIm * (im - channel.meanIm);
      const double variance = channel.count > 1.0 ? channel.squares / (channel.count - 1.0) : 0.0;
      const double meanSquare = channel.meanRe * channel.meanRe + channel.meanIm * channel.meanIm;
      compare(channel, element, output[element], variance, meanSquare, findings);
    }
  }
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
    const double meanRe = sumRe / n, meanIm = sumIm / n;
    double squares = 0.0;
    for (size_t k = 0; k < rows_; ++k) {
      const double re = column[k * stride] - meanRe;
      const double im = setup_.complex ? column[k * stride + 1] - meanIm : 0.0;
      squares += re * re + im * im;
    }
    const double variance = rows_ > 1 ? squares / (n - 1.0) : 0.0;
    compare(channels_[j], j, output[j], variance, meanRe * meanRe + meanIm * meanIm, findings);
  }
}

}  // namespace plenvask::sim
