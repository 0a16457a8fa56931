// The host's reference statistics, compared with the block's output. The
// loops read the ports in their own types and share each row's reciprocals
// of the count among the channels, so that the check costs a few operations
// per sample.
#include "sim/profiles/accuracy_check.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "plenvask/host_constants.h"

namespace plenvask::sim {

namespace {

// Recomputes the variance or standard deviation of a block's input in double and records a finding
// for a channel whose output strays too far from it. The constructor divides the port into rows
// and channels, and step then checks the ports and picks one of two paths by mode. Running mode
// carries count, mean and sum of squared deviations from step to step, through runningStep and
// runningRows to frameColumn or sampleRows; the other mode computes every column afresh in
// columnStep. Both paths judge with lost or lostConstant and report through find, which marks the
// channel so that it is not reported again. state and restore carry the sums and marks across a
// saved run.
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
    // A running sample-based 3x2 matrix gives 1 row and 6 channels, the same matrix as a frame 3
    // rows and 2 channels. A sample-based 1x5 matrix outside running mode falls through to one
    // channel of 5 rows.
    rows_ = 1, columns_ = width;
  } else if (matrix && (setup.frames || (dims.dims[0] > 1 && dims.dims[1] > 1))) {
    rows_ = static_cast<size_t>(dims.dims[0]), columns_ = static_cast<size_t>(dims.dims[1]);
  } else {
    rows_ = width, columns_ = 1;
  }
  // Running sums where the mode keeps them; an imaginary mean for complex input.
  if (setup.running) {
    // These arrays stay empty outside running mode, and the imaginary ones stay empty for real
    // input. find tells the modes apart by varied_ being empty, and the length of the saved state
    // follows from the sizes.
    meanRe_.assign(columns_, 0.0);
    if (setup.complex) meanIm_.assign(columns_, 0.0);
    squares_.assign(columns_, 0.0);
    firstRe_.assign(columns_, 0.0);
    if (setup.complex) firstIm_.assign(columns_, 0.0);
    varied_.assign(columns_, 0);
  }
  found_.assign(columns_, 0);
}

// True when the output disagrees with the reference beyond the tolerance. meanSquare is the
// squared magnitude of the mean, not a mean of squares. With a variance of 4 and a tolerance of
// 1e-8 the allowed difference is 4e-8: 4.00000003 passes, 4.0000001 is lost.
inline bool AccuracyCheck::lost(double block, double variance, double meanSquare) const {
  const double reference = setup_.standardDeviation ? std::sqrt(variance) : variance;
  // Most outputs agree with a reference that is not 0: told at once.
  if (std::fabs(block - reference) <= tolerance_ * std::fabs(reference)) return false;
  // An infinite or NaN reference cannot judge the block, so nothing is reported.
  if (!std::isfinite(reference)) return false;
  // A reference of 0 would allow no difference at all, so the mean sets the scale instead: its
  // square for a variance, its magnitude for a standard deviation, which keeps the units alike.
  const double scale = reference != 0.0           ? std::fabs(reference)
                       : setup_.standardDeviation ? std::sqrt(meanSquare)
                                                  : meanSquare;
  // NaN compares false with everything, so a NaN output needs its own test to count as lost.
  return std::isnan(block) || std::fabs(block - reference) > tolerance_ * scale;
}

// Marks the channel and appends one finding. The callers test found_ first, which keeps a channel
// to one finding even after a reset, since restart leaves the marks alone.
void AccuracyCheck::find(size_t channel, size_t element, double block, double variance,
                         double meanSquare, uint64_t samples,
                         std::vector<AccuracyFinding>& findings) {
  found_[channel] = 1;
  // Outside running mode varied_ is empty and this is false; columnStep then sets the flag itself.
  const bool constant = variance == 0.0 && !varied_.empty() && varied_[channel] == 0;
  // The last value sets the mean against the spread: a mean of 1000 with a variance of 0.01 gives
  // 1e8. With a variance of 0 it is infinite, or NaN if the mean is 0 too.
  findings.push_back({element, block, setup_.standardDeviation ? std::sqrt(variance) : variance,
                      constant, samples, meanSquare / variance});
}

void AccuracyCheck::step(const PortSignal& data, bool reset, const PortSignal& output,
                         std::vector<AccuracyFinding>& findings) {
  // Complex data holds two numbers per element, but elements counts the pair once. The output is
  // real in either case: one value per element when running, one per column otherwise.
  const size_t elements = rows_ * columns_;
  if (data.elements != elements || data.complex != setup_.complex ||
      data.dataType != output.dataType || output.complex ||
      output.elements < (setup_.running ? elements : columns_))
    throw std::invalid_argument("the accuracy check was given ports of another shape than set up");
  // Ports of any type other than double or single pass through without a check. reset matters to
  // running mode only, as columnStep keeps no sums.
  if (data.dataType == DTYPE_DOUBLE) {
    const auto* in = static_cast<const double*>(data.data);
    const auto* out = static_cast<const double*>(output.data);
    setup_.running ? runningStep(in, reset, out, findings) : columnStep(in, out, findings);
  } else if (data.dataType == DTYPE_SINGLE) {
    const auto* in = static_cast<const float*>(data.data);
    const auto* out = static_cast<const float*>(output.data);
    setup_.running ? runningStep(in, reset, out, findings) : columnStep(in, out, findings);
  }
}

// The order is count, real means, imaginary means, squares, first samples (real, then imaginary),
// varied flags, found flags; restore reads the same order. Two real running channels give 1 + 2 +
// 0 + 2 + 2 + 0 + 2 + 2 = 11 values.
std::vector<double> AccuracyCheck::state() const {
  std::vector<double> state = {static_cast<double>(count_)};
  state.insert(state.end(), meanRe_.begin(), meanRe_.end());
  state.insert(state.end(), meanIm_.begin(), meanIm_.end());
  state.insert(state.end(), squares_.begin(), squares_.end());
  state.insert(state.end(), firstRe_.begin(), firstRe_.end());
  state.insert(state.end(), firstIm_.begin(), firstIm_.end());
  for (const uint8_t varied : varied_) state.push_back(varied);
  for (const uint8_t found : found_) state.push_back(found);
  return state;
}

void AccuracyCheck::restore(const double* state, size_t size) {
  const size_t sums =
      meanRe_.size() + meanIm_.size() + squares_.size() + firstRe_.size() + firstIm_.size();
  // Checked before anything is assigned, so a refused state leaves the object as it was. The
  // negated range test also refuses a NaN count.
  if (size != 1 + sums + varied_.size() + found_.size() ||
      !(state[0] >= 0.0 && state[0] <= COUNTER_LIMIT))
    throw std::invalid_argument("the accuracy check's saved state is not its own");
  count_ = static_cast<uint64_t>(state[0]);
  const double* at = state + 1;
  for (std::vector<double>* sum : {&meanRe_, &meanIm_, &squares_, &firstRe_, &firstIm_})
    for (double& value : *sum) value = *at++;
  // unvaried_ is not saved but counted again from the flags; noteSamples relies on it to know when
  // it may stop comparing.
  unvaried_ = 0;
  for (uint8_t& varied : varied_) {
    varied = *at++ != 0.0 ? 1 : 0;
    unvaried_ += varied == 0 ? 1 : 0;
  }
  for (uint8_t& found : found_) found = *at++ != 0.0 ? 1 : 0;
}

// Leaves firstRe_, firstIm_ and varied_ as they are, because the first sample after a count of 0
// overwrites them.
void AccuracyCheck::restart() {
  count_ = 0;
  std::fill(meanRe_.begin(), meanRe_.end(), 0.0);
  std::fill(meanIm_.begin(), meanIm_.end(), 0.0);
  std::fill(squares_.begin(), squares_.end(), 0.0);
}

template <class T>
void AccuracyCheck::runningStep(const T* data, bool reset, const T* output,
                                std::vector<AccuracyFinding>& findings) {
  if (reset) restart();
  // Splits the rows where the count reaches COUNTER_LIMIT. With 10 rows and room for 3 more
  // samples, rows 0 to 2 finish the old run and rows 3 to 9 start a new one from zero.
  for (size_t row = 0; row < rows_;) {
    if (count_ == COUNTER_LIMIT) restart();
    const size_t end = std::min<uint64_t>(rows_, row + (COUNTER_LIMIT - count_));
    runningRows(data, output, row, end, findings);
    row = end;
  }
}

template <class T>
void AccuracyCheck::runningRows(const T* data, const T* output, size_t first, size_t end,
                                std::vector<AccuracyFinding>& findings) {
  const uint64_t before = count_;
  // Advanced before the rows are handled: sampleRows reports count_ as the number of samples
  // including the current one, while frameColumn works from before.
  count_ += end - first;
  if (rows_ == 1) {
    // For the fifth sample before is 4, so the weights are 1/5 for the mean and 1/4 for the
    // variance. An inverseLess of 0 also tells sampleRows that this is the first sample.
    return sampleRows(data, output, 1.0 / static_cast<double>(before + 1),
                      before > 0 ? 1.0 / static_cast<double>(before) : 0.0, findings);
  }
  for (size_t j = 0; j < columns_; ++j) frameColumn(data, output, j, first, end, before, findings);
}

template <class T>
void AccuracyCheck::frameColumn(const T* data, const T* output, size_t j, size_t first, size_t end,
                                uint64_t before, std::vector<AccuracyFinding>& findings) {
  const bool complex = setup_.complex;
  const size_t stride = complex ? 2 : 1;
  double meanRe = meanRe_[j], meanIm = complex ? meanIm_[j] : 0.0, squares = squares_[j];
  // A row's 1 / (n - 1) is the row before's 1 / n: one division per row,
  // which no row waits for.
  double inverseLess = before > 0 ? 1.0 / static_cast<double>(before) : 0.0;
  for (size_t k = first; k < end; ++k) {
    const double inverse = 1.0 / static_cast<double>(before + (k - first) + 1);
    // Elements lie column by column, so a channel's rows are next to each other.
    const size_t element = j * rows_ + k;
    // Welford's update, the new mean as a weighted sum so that each row's
    // chain of dependent operations stays short.
    const double keep = 1.0 - inverse;
    const double re = static_cast<double>(data[element * stride]);
    const double firstIm = complex ? static_cast<double>(data[element * stride + 1]) : 0.0;
    // The first sample of a run becomes the one the later samples are compared with. Rounding in
    // the mean can leave a small sum of squares for a constant channel, so the exact comparison,
    // not the sum, decides that its variance is 0.
    if (before + (k - first) == 0) {
      firstRe_[j] = re, varied_[j] = 0;
      if (complex) firstIm_[j] = firstIm;
    } else if (re != firstRe_[j] || (complex && firstIm != firstIm_[j])) {
      varied_[j] = 1;
    }
    const double lastRe = meanRe;
    meanRe = meanRe * keep + re * inverse;
    // One factor uses the old mean, the other the new. For samples 2 and 4 the mean goes from 2 to
    // 3 and squares grows by (4 - 2) * (4 - 3) = 2, which over n - 1 = 1 gives the variance 2.
    squares += (re - lastRe) * (re - meanRe);
    if (complex) {
      const double im = static_cast<double>(data[element * stride + 1]);
      const double lastIm = meanIm;
      meanIm = meanIm * keep + im * inverse;
      squares += (im - lastIm) * (im - meanIm);
    }
    const double variance = varied_[j] != 0 ? squares * inverseLess : 0.0;
    inverseLess = inverse;
    // Skips only the comparison. The sums and inverseLess are already updated by here, as the next
    // row needs them.
    if (found_[j] != 0) continue;
    const double block = static_cast<double>(output[element]);
    const double meanSquare = meanRe * meanRe + meanIm * meanIm;
    if (varied_[j] != 0 ? lost(block, variance, meanSquare) : lostConstant(block, meanSquare))
      find(j, element, block, variance, meanSquare, before + (k - first) + 1, findings);
  }
  meanRe_[j] = meanRe, squares_[j] = squares;
  if (complex) meanIm_[j] = meanIm;
}

template <class T>
void AccuracyCheck::sampleRows(const T* data, const T* output, double inverse, double inverseLess,
                               std::vector<AccuracyFinding>& findings) {
  // One sample per channel: the channels' updates are independent, so they
  // run as loops the compiler can vectorise (over arrays it knows apart),
  // and the comparisons as another.
  const size_t stride = setup_.complex ? 2 : 1, count = columns_;
  // Must come before the comparisons below, which read varied_ for the current sample.
  noteSamples(data, inverseLess == 0.0);
  double* __restrict meanRe = meanRe_.data();
  // For real input meanIm_ is empty, so this pointer may be used only where stride is 2.
  double* __restrict meanIm = meanIm_.data();
  double* __restrict squares = squares_.data();
  if (stride == 1) {
    for (size_t j = 0; j < count; ++j) {
      const double re = static_cast<double>(data[j]);
      const double deltaRe = re - meanRe[j];
      meanRe[j] += deltaRe * inverse;
      squares[j] += deltaRe * (re - meanRe[j]);
    }
  } else {
    for (size_t j = 0; j < count; ++j) {
      const double re = static_cast<double>(data[2 * j]);
      const double im = static_cast<double>(data[2 * j + 1]);
      const double deltaRe = re - meanRe[j], deltaIm = im - meanIm[j];
      meanRe[j] += deltaRe * inverse;
      meanIm[j] += deltaIm * inverse;
      squares[j] += deltaRe * (re - meanRe[j]) + deltaIm * (im - meanIm[j]);
    }
  }
  // Most steps agree everywhere with references that are not 0: a pass
  // without branches tells; only a step where one may not looks closer.
  const bool root = setup_.standardDeviation;
  const uint8_t* varied = varied_.data();
  bool closer = false;
  for (size_t j = 0; j < count; ++j) {
    const double variance = varied[j] != 0 ? squares[j] * inverseLess : 0.0;
    const double reference = root ? std::sqrt(variance) : variance;
    const double block = static_cast<double>(output[j]);
    // Written as a negated <= so that a NaN on either side also leads to the closer look. A
    // constant channel with an output of exactly 0 agrees here, as 0 <= 0 holds.
    closer |= !(std::fabs(block - reference) <= tolerance_ * std::fabs(reference));
  }
  if (!closer) return;
  for (size_t j = 0; j < count; ++j) {
    if (found_[j] != 0) continue;
    const double variance = varied[j] != 0 ? squares[j] * inverseLess : 0.0;
    const double block = static_cast<double>(output[j]);
    const double im = stride == 2 ? meanIm[j] : 0.0;
    const double meanSquare = meanRe[j] * meanRe[j] + im * im;
    if (varied[j] != 0 ? lost(block, variance, meanSquare) : lostConstant(block, meanSquare))
      find(j, j, block, variance, meanSquare, count_, findings);
  }
}

// Keeps varied_ for the one-row path. Comparing with the first sample is enough: a channel is
// constant exactly when every later sample equals it. The flags are only ever set until the next
// first sample clears them.
template <class T>
void AccuracyCheck::noteSamples(const T* data, bool first) {
  const size_t stride = setup_.complex ? 2 : 1, count = columns_;
  double* __restrict firstRe = firstRe_.data();
  uint8_t* __restrict varied = varied_.data();
  if (first) {
    for (size_t j = 0; j < count; ++j) firstRe[j] = static_cast<double>(data[j * stride]);
    for (size_t j = 0; j < count; ++j) varied[j] = 0;
    if (stride == 2)
      for (size_t j = 0; j < count; ++j) firstIm_[j] = static_cast<double>(data[2 * j + 1]);
    unvaried_ = count;
    return;
  }
  // Once every channel has varied, there is nothing left to note.
  if (unvaried_ == 0) return;
  for (size_t j = 0; j < count; ++j)
    varied[j] |= static_cast<uint8_t>(static_cast<double>(data[j * stride]) != firstRe[j]);
  if (stride == 2)
    for (size_t j = 0; j < count; ++j)
      varied[j] |= static_cast<uint8_t>(static_cast<double>(data[2 * j + 1]) != firstIm_[j]);
  size_t unvaried = 0;
  for (size_t j = 0; j < count; ++j) unvaried += varied[j] == 0 ? 1 : 0;
  // Once this reaches 0 the later calls return early, until a new first sample sets it back to the
  // number of channels.
  unvaried_ = unvaried;
}

// Takes two passes over each column, the mean first and then the squared deviations from it. A
// column 1, 2, 3, 4 has mean 2.5 and squares 5, so its variance is 5 / 3.
template <class T>
void AccuracyCheck::columnStep(const T* data, const T* output,
                               std::vector<AccuracyFinding>& findings) {
  const bool complex = setup_.complex;
  const size_t stride = complex ? 2 : 1;
  const double n = static_cast<double>(rows_);
  for (size_t j = 0; j < columns_; ++j) {
    // No sums outlive the call in this mode, so a channel already reported can be skipped whole.
    if (found_[j] != 0) continue;
    const T* column = data + j * rows_ * stride;
    double sumRe = 0.0, sumIm = 0.0;
    bool varied = false;
    for (size_t k = 0; k < rows_; ++k) {
      sumRe += static_cast<double>(column[k * stride]);
      if (complex) sumIm += static_cast<double>(column[k * stride + 1]);
      varied = varied || column[k * stride] != column[0] ||
               (complex && column[k * stride + 1] != column[1]);
    }
    const double meanRe = sumRe / n, meanIm = sumIm / n;
    double squares = 0.0;
    for (size_t k = 0; k < rows_; ++k) {
      const double re = static_cast<double>(column[k * stride]) - meanRe;
      const double im = complex ? static_cast<double>(column[k * stride + 1]) - meanIm : 0.0;
      squares += re * re + im * im;
    }
    // A single row would divide by 0, and a constant column could keep a rounding remainder; both
    // get exactly 0.
    const double variance = rows_ > 1 && varied ? squares / (n - 1.0) : 0.0;
    const double block = static_cast<double>(output[j]);
    const double meanSquare = meanRe * meanRe + meanIm * meanIm;
    if (varied ? lost(block, variance, meanSquare) : lostConstant(block, meanSquare)) {
      find(j, j, block, variance, meanSquare, rows_, findings);
      findings.back().constant = !varied;
    }
  }
}

}  // namespace plenvask::sim
