// The host's reference statistics, compared with the block's output. The
// loops go row by row through the channels side by side, so that the
// compiler vectorises them across channels while each channel's arithmetic
// keeps its order: sample-based steps are rows of their channels, frames
// and non-running columns are read in C order where the caller holds them
// so, else gathered out of the ports' column-major order in groups of
// channels; a non-running input of one column takes many steps' columns
// side by side. Each row's reciprocals of the count are shared among the
// channels, and a row is looked at closer only where one of its channels
// may have lost the result.
#include "sim/profiles/accuracy_check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "plenvask/host_constants.h"
#include "sim/base/layout_copy.h"

namespace plenvask::sim {

namespace {

constexpr double DOUBLE_TOLERANCE = 1e-8;
// Half of single precision's digits, as 1e-8 is about half of double's.
constexpr double SINGLE_TOLERANCE = 0x1p-12;
// A group of channels gathered out of the ports' order holds about this
// many bytes of rows, to stay in the nearest caches, and at most this many
// channels.
constexpr size_t GROUP_BYTES = size_t{1} << 18;
constexpr size_t WIDEST_GROUP = 64;

// The loops are written in the forms that the compiler vectorises for the
// base instruction set too: a comparison as a mask of all bits, kept in
// the bits of a double; a choice of a value or 0 as the value's bits and a
// mask's; a test of many lanes as a sum of zeros and ones.
// GCC gives them an AVX2 clone, chosen when the process starts; clang's
// clones of templates do not link, so its build keeps the base loops (the
// same operations in the same order: the same bits).
#if defined(__clang__)
#define VECTOR_CLONES
#else
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

constexpr double ALL_BITS = std::bit_cast<double>(~uint64_t{0});

inline uint64_t maskOf(bool condition) {
  return std::bit_cast<uint64_t>(condition ? ALL_BITS : 0.0);
}

template <class T>
const T* stepAt(const PortSteps& steps, size_t index) {
  return reinterpret_cast<const T*>(static_cast<const unsigned char*>(steps.port.data) +
                                    index * steps.stepBytes);
}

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

AccuracyFinding AccuracyCheck::finding(size_t channel, double block, double variance,
                                       double meanSquare, uint64_t samples) {
  found_[channel] = 1;
  const bool constant = variance == 0.0 && !varied_.empty() && varied_[channel] == 0;
  return {0,
          channel,
          block,
          setup_.standardDeviation ? std::sqrt(variance) : variance,
          constant,
          samples,
          meanSquare / variance};
}

void AccuracyCheck::step(const PortSignal& data, bool reset, const PortSignal& output,
                         std::vector<AccuracyFinding>& findings) {
  const uint8_t resets[1] = {static_cast<uint8_t>(reset ? 1 : 0)};
  steps({data, 0, false}, resets, {output, 0, false}, 1, findings);
}

void AccuracyCheck::steps(const PortSteps& data, const uint8_t* resets, const PortSteps& output,
                          size_t count, std::vector<AccuracyFinding>& findings) {
  const size_t elements = rows_ * columns_;
  const PortSignal& in = data.port;
  const PortSignal& out = output.port;
  if (in.elements != elements || in.complex != setup_.complex || in.dataType != out.dataType ||
      out.complex || out.elements < (setup_.running ? elements : columns_))
    throw std::invalid_argument("the accuracy check was given ports of another shape than set up");
  if (in.dataType == DTYPE_DOUBLE)
    typedSteps<double>(data, resets, output, count, findings);
  else if (in.dataType == DTYPE_SINGLE)
    typedSteps<float>(data, resets, output, count, findings);
}

std::vector<double> AccuracyCheck::state() const {
  std::vector<double> state = {static_cast<double>(count_)};
  state.insert(state.end(), meanRe_.begin(), meanRe_.end());
  state.insert(state.end(), meanIm_.begin(), meanIm_.end());
  state.insert(state.end(), squares_.begin(), squares_.end());
  state.insert(state.end(), firstRe_.begin(), firstRe_.end());
  state.insert(state.end(), firstIm_.begin(), firstIm_.end());
  for (const uint64_t varied : varied_) state.push_back(varied != 0 ? 1.0 : 0.0);
  for (const uint8_t found : found_) state.push_back(found);
  return state;
}

void AccuracyCheck::restore(const double* state, size_t size) {
  const size_t sums =
      meanRe_.size() + meanIm_.size() + squares_.size() + firstRe_.size() + firstIm_.size();
  if (size != 1 + sums + varied_.size() + found_.size() ||
      !(state[0] >= 0.0 && state[0] <= COUNTER_LIMIT))
    throw std::invalid_argument("the accuracy check's saved state is not its own");
  count_ = static_cast<uint64_t>(state[0]);
  const double* at = state + 1;
  for (std::vector<double>* sum : {&meanRe_, &meanIm_, &squares_, &firstRe_, &firstIm_})
    for (double& value : *sum) value = *at++;
  for (uint64_t& varied : varied_) varied = maskOf(*at++ != 0.0);
  for (uint8_t& found : found_) found = *at++ != 0.0 ? 1 : 0;
}

void AccuracyCheck::restart(size_t first, size_t count) {
  std::fill_n(meanRe_.begin() + static_cast<std::ptrdiff_t>(first), count, 0.0);
  if (!meanIm_.empty())
    std::fill_n(meanIm_.begin() + static_cast<std::ptrdiff_t>(first), count, 0.0);
  std::fill_n(squares_.begin() + static_cast<std::ptrdiff_t>(first), count, 0.0);
}

template <class T>
void AccuracyCheck::typedSteps(const PortSteps& data, const uint8_t* resets,
                               const PortSteps& output, size_t count,
                               std::vector<AccuracyFinding>& findings) {
  if (!setup_.running) return columnSteps<T>(data, output, count, findings);
  if (rows_ == 1) return sampleSteps<T>(data, resets, output, count, findings);
  const size_t parts = setup_.complex ? 2 : 1;
  const bool cOrder = data.cOrder && output.cOrder && columns_ > 1;
  for (size_t i = 0; i < count; ++i) {
    if (resets != nullptr && resets[i] != 0) {
      count_ = 0;
      restart(0, columns_);
    }
    const T* in = stepAt<T>(data, i);
    const T* out = stepAt<T>(output, i);
    const uint64_t start = count_;
    const size_t before = findings.size();
    const auto each = [&](const Rows<T>& rows) { count_ = start, frameStep(rows, i, findings); };
    if (cOrder)
      each({in, columns_ * parts, out, columns_, 0, columns_});
    else
      inGroups(in, rows_, out, rows_, columns_, true, each);
    // Channel by channel, as each channel's rows are gone through; a
    // restart at the counter's limit within the step goes through every
    // channel's rows up to it first.
    const uint64_t restartRow = COUNTER_LIMIT - start;
    const auto key = [this, restartRow](const AccuracyFinding& finding) {
      return std::pair(finding.element % rows_ >= restartRow, finding.element);
    };
    std::stable_sort(
        findings.begin() + static_cast<std::ptrdiff_t>(before), findings.end(),
        [&key](const AccuracyFinding& a, const AccuracyFinding& b) { return key(a) < key(b); });
  }
}

template <class T>
void AccuracyCheck::sampleSteps(const PortSteps& data, const uint8_t* resets,
                                const PortSteps& output, size_t count,
                                std::vector<AccuracyFinding>& findings) {
  // A matrix's channels are its elements in the ports' order: one in C
  // order is put in that order a step at a time.
  const kit::Dims& dims = setup_.dims;
  if ((data.cOrder || output.cOrder) && dims.numDims == 2 && dims.dims[0] > 1 && dims.dims[1] > 1)
    return portOrderSteps<T>(data, resets, output, count, findings);
  const Rows<T> rows{stepAt<T>(data, 0),
                     data.stepBytes / sizeof(T),
                     stepAt<T>(output, 0),
                     output.stepBytes / sizeof(T),
                     0,
                     columns_};
  for (size_t i = 0; i < count;) {
    if (resets != nullptr && resets[i] != 0) count_ = 0, restart(0, columns_);
    if (count_ == COUNTER_LIMIT) count_ = 0, restart(0, columns_);
    // The steps up to the next reset, within the counter's limit.
    size_t end = i + 1;
    while (end < count && (resets == nullptr || resets[end] == 0)) ++end;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(end - i, COUNTER_LIMIT - count_));
    Rows<T> part = rows;
    part.data += i * rows.dataStride, part.output += i * rows.outputStride;
    const auto found = [&, i](size_t r, size_t c, double block, double variance, double meanSquare,
                              uint64_t samples) {
      findings.push_back(finding(c, block, variance, meanSquare, samples));
      findings.back().step = i + r;
    };
    runningRows<T, false>(part, n, count_, found);
    count_ += n, i += n;
  }
}

template <class T>
void AccuracyCheck::portOrderSteps(const PortSteps& data, const uint8_t* resets,
                                   const PortSteps& output, size_t count,
                                   std::vector<AccuracyFinding>& findings) {
  const size_t rows = static_cast<size_t>(setup_.dims.dims[0]);
  const size_t cols = static_cast<size_t>(setup_.dims.dims[1]);
  const size_t elementBytes = sizeof(T) * (setup_.complex ? 2 : 1);
  scratch_.resize(rows * cols * elementBytes);
  outputScratch_.resize(rows * cols * sizeof(T));
  PortSteps step{data.port, 0, false}, stepOutput{output.port, 0, false};
  step.port.data = scratch_.data(), stepOutput.port.data = outputScratch_.data();
  for (size_t i = 0; i < count; ++i) {
    const auto* in = reinterpret_cast<const unsigned char*>(stepAt<T>(data, i));
    const auto* out = reinterpret_cast<const unsigned char*>(stepAt<T>(output, i));
    if (data.cOrder)
      copyToColumnMajor(in, scratch_.data(), rows, cols, elementBytes);
    else
      std::memcpy(scratch_.data(), in, scratch_.size());
    if (output.cOrder)
      copyToColumnMajor(out, outputScratch_.data(), rows, cols, sizeof(T));
    else
      std::memcpy(outputScratch_.data(), out, outputScratch_.size());
    const size_t before = findings.size();
    sampleSteps<T>(step, resets != nullptr ? resets + i : nullptr, stepOutput, 1, findings);
    for (size_t f = before; f < findings.size(); ++f) findings[f].step = i;
  }
}

template <class T>
void AccuracyCheck::frameStep(const Rows<T>& rows, size_t step,
                              std::vector<AccuracyFinding>& findings) {
  for (size_t row = 0; row < rows_;) {
    if (count_ == COUNTER_LIMIT) count_ = 0, restart(rows.first, rows.count);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(rows_ - row, COUNTER_LIMIT - count_));
    Rows<T> part = rows;
    part.data += row * rows.dataStride, part.output += row * rows.outputStride;
    const auto found = [&, row](size_t r, size_t c, double block, double variance,
                                double meanSquare, uint64_t samples) {
      const size_t channel = rows.first + c;
      findings.push_back(finding(channel, block, variance, meanSquare, samples));
      findings.back().step = step;
      findings.back().element = channel * rows_ + row + r;
    };
    runningRows<T, true>(part, n, count_, found);
    count_ += n, row += n;
  }
}

template <class T>
void AccuracyCheck::columnSteps(const PortSteps& data, const PortSteps& output, size_t count,
                                std::vector<AccuracyFinding>& findings) {
  const size_t parts = setup_.complex ? 2 : 1;
  const auto twoPassOf = [&](const Rows<T>& rows, const auto& found) {
    setup_.complex ? twoPass<T, true>(rows, found) : twoPass<T, false>(rows, found);
  };
  // One column a step: the steps' columns side by side, each step a channel.
  if (columns_ == 1 && count > 1 && data.stepBytes % (sizeof(T) * parts) == 0 &&
      output.stepBytes % sizeof(T) == 0) {
    inGroups(stepAt<T>(data, 0), data.stepBytes / (sizeof(T) * parts), stepAt<T>(output, 0),
             output.stepBytes / sizeof(T), count, false, [&](const Rows<T>& rows) {
               twoPassOf(rows, [&](size_t c, double block, double variance, double meanSquare,
                                   bool varied) {
                 if (found_[0] != 0) return;
                 findings.push_back(finding(0, block, variance, meanSquare, rows_));
                 findings.back().step = rows.first + c;
                 findings.back().constant = !varied;
               });
             });
    return;
  }
  const bool cOrder = data.cOrder && columns_ > 1;
  for (size_t i = 0; i < count; ++i) {
    const auto each = [&](const Rows<T>& rows) {
      twoPassOf(rows, [&](size_t c, double block, double variance, double meanSquare, bool varied) {
        const size_t channel = rows.first + c;
        if (found_[channel] != 0) return;
        findings.push_back(finding(channel, block, variance, meanSquare, rows_));
        findings.back().step = i;
        findings.back().constant = !varied;
      });
    };
    const T* in = stepAt<T>(data, i);
    const T* out = stepAt<T>(output, i);
    // Whole rows in C order are read fastest as they lie, once a pass.
    if (cOrder)
      each({in, columns_ * parts, out, 0, 0, columns_});
    else
      inGroups(in, rows_, out, 1, columns_, false, each);
  }
}

template <class T, class Each>
void AccuracyCheck::inGroups(const T* data, size_t dataStride, const T* output, size_t outputStride,
                             size_t channels, bool running, const Each& each) {
  const size_t parts = setup_.complex ? 2 : 1, elementBytes = sizeof(T) * parts;
  const size_t group =
      std::clamp<size_t>(GROUP_BYTES / std::max<size_t>(1, rows_ * elementBytes), 1, WIDEST_GROUP);
  // A channel's rows lie one element apart already.
  if (group == 1 || channels == 1) {
    for (size_t c = 0; c < channels; ++c)
      each(Rows<T>{data + c * dataStride * parts, parts, output + c * outputStride,
                   running ? size_t{1} : 0, c, 1});
    return;
  }
  scratch_.resize(group * rows_ * elementBytes);
  outputScratch_.resize(group * (running ? rows_ : 1) * sizeof(T));
  auto* rowsOf = reinterpret_cast<T*>(scratch_.data());
  auto* outputsOf = reinterpret_cast<T*>(outputScratch_.data());
  for (size_t first = 0; first < channels; first += group) {
    const size_t count = std::min(group, channels - first);
    transposeElements(data + first * dataStride * parts, dataStride, rowsOf, count, count, rows_,
                      elementBytes);
    const T* outputs = output + first * outputStride;
    if (running) {
      transposeElements(outputs, outputStride, outputsOf, count, count, rows_, sizeof(T));
      outputs = outputsOf;
    } else if (outputStride != 1) {
      for (size_t c = 0; c < count; ++c) outputsOf[c] = outputs[c * outputStride];
      outputs = outputsOf;
    }
    each(Rows<T>{rowsOf, count * parts, outputs, running ? count : 0, first, count});
  }
}

template <class T>
const double* AccuracyCheck::asDoubles(const T* values, size_t count, std::vector<double>& into) {
  if constexpr (std::is_same_v<T, double>) {
    return values;
  } else {
    into.resize(count);
    for (size_t i = 0; i < count; ++i) into[i] = static_cast<double>(values[i]);
    return into.data();
  }
}

template <class T, bool WEIGHTED, class Found>
void AccuracyCheck::runningRows(const Rows<T>& rows, size_t n, uint64_t before,
                                const Found& found) {
  const bool one = rows.count == 1, root = setup_.standardDeviation;
  const auto with = [&](auto complex, auto single, auto sqrtOf) {
    runningRows<T, decltype(complex)::value, WEIGHTED, decltype(single)::value,
                decltype(sqrtOf)::value>(rows, n, before, found);
  };
  using Yes = std::true_type;
  using No = std::false_type;
  if (setup_.complex)
    one ? (root ? with(Yes(), Yes(), Yes()) : with(Yes(), Yes(), No()))
        : (root ? with(Yes(), No(), Yes()) : with(Yes(), No(), No()));
  else
    one ? (root ? with(No(), Yes(), Yes()) : with(No(), Yes(), No()))
        : (root ? with(No(), No(), Yes()) : with(No(), No(), No()));
}

template <class T, bool COMPLEX, bool WEIGHTED, bool ONE, bool ROOT, class Found>
VECTOR_CLONES void AccuracyCheck::runningRows(const Rows<T>& rows, size_t n, uint64_t before,
                                              const Found& found) {
  constexpr size_t PARTS = COMPLEX ? 2 : 1;
  const size_t count = ONE ? 1 : rows.count;
  double* __restrict meanRe = meanRe_.data() + rows.first;
  double* __restrict meanIm = COMPLEX ? meanIm_.data() + rows.first : nullptr;
  double* __restrict squares = squares_.data() + rows.first;
  double* __restrict firstRe = firstRe_.data() + rows.first;
  double* __restrict firstIm = COMPLEX ? firstIm_.data() + rows.first : nullptr;
  uint64_t* __restrict varied = varied_.data() + rows.first;
  const double tolerance = tolerance_;
  // A row's 1 / (n - 1) is the row before's 1 / n; the counts stay below
  // 2^32, and convert as signed integers in one instruction.
  double inverseLess = before > 0 ? 1.0 / static_cast<double>(static_cast<int64_t>(before)) : 0.0;
  for (size_t r = 0; r < n; ++r) {
    const double* __restrict in = asDoubles(rows.data + r * rows.dataStride, count * PARTS, row_);
    const double* __restrict out =
        asDoubles(rows.output + r * rows.outputStride, count, outputRow_);
    const uint64_t seen = before + r;
    const double inverse = 1.0 / static_cast<double>(static_cast<int64_t>(seen + 1));
    // Each channel's first sample, which a later one may differ from.
    uint64_t compared = ~uint64_t{0};
    if (seen == 0) {
      for (size_t c = 0; c < count; ++c) firstRe[c] = in[c * PARTS];
      if constexpr (COMPLEX)
        for (size_t c = 0; c < count; ++c) firstIm[c] = in[c * PARTS + 1];
      for (size_t c = 0; c < count; ++c) varied[c] = 0;
      compared = 0;
    }
    // Welford's update, whether the channel has varied, and whether its
    // output is farther from the reference (0 where it has not varied)
    // than the tolerance of the reference, in one pass: most rows agree
    // everywhere, and only a row where one may not is looked at closer.
    const double keep = 1.0 - inverse;
    double apart = 0.0;
    for (size_t c = 0; c < count; ++c) {
      const double re = in[c * PARTS];
      uint64_t differs = maskOf(re != firstRe[c]);
      double sum;
      if constexpr (WEIGHTED) {
        // Frames: the new mean as a weighted sum, so that each row's chain
        // of dependent operations stays short.
        const double lastRe = meanRe[c];
        meanRe[c] = meanRe[c] * keep + re * inverse;
        sum = squares[c] + (re - lastRe) * (re - meanRe[c]);
        if constexpr (COMPLEX) {
          const double im = in[c * PARTS + 1];
          differs |= maskOf(im != firstIm[c]);
          const double lastIm = meanIm[c];
          meanIm[c] = meanIm[c] * keep + im * inverse;
          sum += (im - lastIm) * (im - meanIm[c]);
        }
      } else {
        const double deltaRe = re - meanRe[c];
        meanRe[c] += deltaRe * inverse;
        if constexpr (COMPLEX) {
          const double im = in[c * PARTS + 1];
          differs |= maskOf(im != firstIm[c]);
          const double deltaIm = im - meanIm[c];
          meanIm[c] += deltaIm * inverse;
          sum = squares[c] + (deltaRe * (re - meanRe[c]) + deltaIm * (im - meanIm[c]));
        } else {
          sum = squares[c] + deltaRe * (re - meanRe[c]);
        }
      }
      squares[c] = sum;
      const uint64_t mask = varied[c] | (differs & compared);
      varied[c] = mask;
      const double variance =
          std::bit_cast<double>(std::bit_cast<uint64_t>(sum * inverseLess) & mask);
      const double reference = ROOT ? std::sqrt(variance) : variance;
      apart += std::fabs(out[c] - reference) <= tolerance * std::fabs(reference) ? 0.0 : 1.0;
    }
    if (apart != 0.0) {
      for (size_t c = 0; c < count; ++c) {
        if (found_[rows.first + c] != 0) continue;
        const double variance = varied[c] != 0 ? squares[c] * inverseLess : 0.0;
        double meanSquare = meanRe[c] * meanRe[c];
        if constexpr (COMPLEX) meanSquare += meanIm[c] * meanIm[c];
        if (varied[c] != 0 ? lost(out[c], variance, meanSquare) : lostConstant(out[c], meanSquare))
          found(r, c, out[c], variance, meanSquare, seen + 1);
      }
    }
    inverseLess = inverse;
  }
}

template <class T, bool COMPLEX, class Found>
VECTOR_CLONES void AccuracyCheck::twoPass(const Rows<T>& rows, const Found& found) {
  constexpr size_t PARTS = COMPLEX ? 2 : 1;
  const size_t count = rows.count;
  sumRe_.assign(count, 0.0);
  if (COMPLEX) sumIm_.assign(count, 0.0);
  groupSquares_.assign(count, 0.0);
  groupVaried_.assign(count, 0);
  firstRow_.resize(count * PARTS);
  double* __restrict meanRe = sumRe_.data();
  double* __restrict meanIm = sumIm_.data();
  double* __restrict squares = groupSquares_.data();
  uint64_t* __restrict varied = groupVaried_.data();
  double* __restrict first = firstRow_.data();
  const double* firstIn = asDoubles(rows.data, count * PARTS, row_);
  std::copy_n(firstIn, count * PARTS, first);
  for (size_t k = 0; k < rows_; ++k) {
    const double* __restrict in = asDoubles(rows.data + k * rows.dataStride, count * PARTS, row_);
    for (size_t c = 0; c < count; ++c) {
      meanRe[c] += in[c * PARTS];
      if constexpr (COMPLEX) meanIm[c] += in[c * PARTS + 1];
    }
    if constexpr (COMPLEX) {
      for (size_t c = 0; c < count; ++c)
        varied[c] |= maskOf(in[c * PARTS] != first[c * PARTS]) |
                     maskOf(in[c * PARTS + 1] != first[c * PARTS + 1]);
    } else {
      for (size_t c = 0; c < count; ++c) varied[c] |= maskOf(in[c] != first[c]);
    }
  }
  const double n = static_cast<double>(static_cast<int64_t>(rows_));
  for (size_t c = 0; c < count; ++c) meanRe[c] = meanRe[c] / n;
  if constexpr (COMPLEX)
    for (size_t c = 0; c < count; ++c) meanIm[c] = meanIm[c] / n;
  for (size_t k = 0; k < rows_; ++k) {
    const double* __restrict in = asDoubles(rows.data + k * rows.dataStride, count * PARTS, row_);
    for (size_t c = 0; c < count; ++c) {
      const double re = in[c * PARTS] - meanRe[c];
      if constexpr (COMPLEX) {
        const double im = in[c * PARTS + 1] - meanIm[c];
        squares[c] += re * re + im * im;
      } else {
        squares[c] += re * re;
      }
    }
  }
  const double* out = asDoubles(rows.output, count, outputRow_);
  for (size_t c = 0; c < count; ++c) {
    const double variance = rows_ > 1 && varied[c] != 0 ? squares[c] / (n - 1.0) : 0.0;
    double meanSquare = meanRe[c] * meanRe[c];
    if constexpr (COMPLEX) meanSquare += meanIm[c] * meanIm[c];
    if (varied[c] != 0 ? lost(out[c], variance, meanSquare) : lostConstant(out[c], meanSquare))
      found(c, out[c], variance, meanSquare, varied[c] != 0);
  }
}

}  // namespace plenvask::sim
