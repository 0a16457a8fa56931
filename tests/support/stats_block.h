// A block record set up the way set-up and propagation leave it for the
// statistics (parameters, ports, shapes, data types, signals), with the
// work-storage slots filled, mdlSetWorkWidths run, the work vectors
// allocated and mdlInitializeConditions run. Steps go through kobFunction.
#ifndef MELQUARVENT_TESTS_STATS_BLOCK_H
#define MELQUARVENT_TESTS_STATS_BLOCK_H

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "block/block_methods.h"
#include "block/params.h"
#include "entry/plenvask.h"
#include "kit/block_host.h"
#include "scripted_host.h"
#include "plenvask/frame_data.h"
#include "plenvask/host_constants.h"

namespace stats_test {

using plenvask::test::ScriptedHost;
using plenvask::kit::CallOutcome;
using plenvask::kit::Dims;

enum class Layout {
  Vector1D,  // sample-based, one dimension of rows elements
  Matrix,    // sample-based rows x cols
  Frame,     // frame-based rows x cols
  Frame1D,   // frame-based, one dimension of rows elements
};

inline const char* layoutName(Layout layout) {
  switch (layout) {
    case Layout::Vector1D:
      return "vector";
    case Layout::Matrix:
      return "matrix";
    case Layout::Frame:
      return "frame";
    case Layout::Frame1D:
      return "1-D frame";
  }
  return "?";
}

struct BlockConfig {
  Layout layout = Layout::Vector1D;
  int32_t rows = 1;  // the width for the one-dimensional layouts
  int32_t cols = 1;
  bool complex = false;
  bool running = false;
  int32_t fcn = FCN_VARIANCE;
  bool resetPort = false;
  int32_t dataType = DTYPE_DOUBLE;   // data input and output
  int32_t resetType = DTYPE_DOUBLE;  // reset input
};

// A configuration of the given shape, mode and complexity; everything else
// as BlockConfig's defaults.
inline BlockConfig shapeConfig(Layout layout, int32_t rows, int32_t cols, bool running,
                               bool complex = false) {
  BlockConfig c;
  c.layout = layout;
  c.rows = rows;
  c.cols = cols;
  c.running = running;
  c.complex = complex;
  return c;
}

inline bool isFrameLayout(Layout layout) {
  return layout == Layout::Frame || layout == Layout::Frame1D;
}
inline bool isOneDimensional(Layout layout) {
  return layout == Layout::Vector1D || layout == Layout::Frame1D;
}
inline int32_t inputElements(const BlockConfig& c) {
  return isOneDimensional(c.layout) ? c.rows : c.rows * c.cols;
}
// Columns as the block reduces them: a frame's columns, a sample-based full
// matrix's columns, one column for anything else.
inline int32_t reducedColumns(const BlockConfig& c) {
  if (c.layout == Layout::Frame) return c.cols;
  if (c.layout == Layout::Matrix && c.rows > 1 && c.cols > 1) return c.cols;
  return 1;
}
inline int32_t samplesPerColumn(const BlockConfig& c) {
  return reducedColumns(c) == 1 ? inputElements(c) : c.rows;
}
inline int32_t outputElements(const BlockConfig& c) {
  return c.running ? inputElements(c) : reducedColumns(c);
}

inline std::string describe(const BlockConfig& c) {
  char text[200];
  std::snprintf(text, sizeof text, "%s %d x %d, %s, %s, %s, %s%s", layoutName(c.layout), c.rows,
                isOneDimensional(c.layout) ? 1 : c.cols, c.complex ? "complex" : "real",
                c.dataType == DTYPE_SINGLE ? "single" : "double",
                c.running ? "running" : "non-running",
                c.fcn == FCN_STD_DEV ? "standard deviation" : "variance",
                c.resetPort ? (", reset type " + std::to_string(c.resetType)).c_str() : "");
  return text;
}

inline std::string hexText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// Bit-identical values; any NaN matches any NaN.
inline bool sameValue(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

class StatsBlock {
 public:
  explicit StatsBlock(const BlockConfig& config, bool withWorkVectorService = true)
      : config_(config), host_(kobFunction) {
    BlockRecord* S = host_.record();
    S->mdlSetWorkWidths = mdlSetWorkWidths;
    S->mdlStart = mdlStart;
    S->mdlInitializeConditions = mdlInitializeConditions;
    host_.setParamValues({static_cast<double>(config.fcn), config.running ? 1.0 : 0.0,
                          config.resetPort ? 1.0 : 0.0});
    if (!withWorkVectorService) host_.setService(plenvask::kit::Service::SetNumWorkVectors, false);
    setUpPorts();
    host_.allocateSignals();
    host_.call(111);
    host_.allocateWorkVectors();
    host_.call(102);
    host_.clearServiceCalls();
  }

  ScriptedHost& host() { return host_; }
  const BlockConfig& config() const { return config_; }
  bool hasResetPort() const { return config_.running && config_.resetPort; }

  // The input's values (complex: interleaved pairs), in the data type.
  void setInput(const std::vector<double>& values) {
    if (config_.dataType == DTYPE_SINGLE) {
      float* u = host_.inputSignal<float>(0);
      for (size_t i = 0; i < values.size(); ++i) u[i] = static_cast<float>(values[i]);
    } else {
      double* u = host_.inputSignal<double>(0);
      for (size_t i = 0; i < values.size(); ++i) u[i] = values[i];
    }
  }

  // The reset input's first element, written as a T.
  template <class T>
  void setResetElement(T value) {
    *host_.inputSignal<T>(1) = value;
  }

  // The reset input's first element: value converted to the port's type.
  void setResetValue(double value) {
    switch (config_.resetType) {
      case DTYPE_DOUBLE:
        return setResetElement<double>(value);
      case DTYPE_SINGLE:
        return setResetElement<float>(static_cast<float>(value));
      case DTYPE_INT8:
        return setResetElement<int8_t>(static_cast<int8_t>(value));
      case DTYPE_UINT8:
      case DTYPE_BOOLEAN:
        return setResetElement<uint8_t>(static_cast<uint8_t>(value));
      case DTYPE_INT16:
        return setResetElement<int16_t>(static_cast<int16_t>(value));
      case DTYPE_UINT16:
        return setResetElement<uint16_t>(static_cast<uint16_t>(value));
      case DTYPE_INT32:
        return setResetElement<int32_t>(static_cast<int32_t>(value));
      default:
        return setResetElement<uint32_t>(static_cast<uint32_t>(value));
    }
  }

  CallOutcome step() { return host_.call(104); }

  // The output's elements, widened to double (exact for single precision).
  std::vector<double> output() {
    std::vector<double> values(outputElements(config_));
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = config_.dataType == DTYPE_SINGLE ? host_.outputSignal<float>(0)[i]
                                                   : host_.outputSignal<double>(0)[i];
    return values;
  }

  uint32_t& counter() { return *host_.workVector<uint32_t>(0); }
  double* sums() { return host_.workVector<double>(1); }
  size_t sumCount() const { return static_cast<size_t>(host_.record()->workVectors[1].width); }

 private:
  void setUpPorts() {
    const BlockConfig& c = config_;
    host_.setNumInputPorts(hasResetPort() ? 2 : 1);
    host_.setNumOutputPorts(1);
    const Dims inputDims =
        isOneDimensional(c.layout) ? Dims::vector(c.rows) : Dims::matrix(c.rows, c.cols);
    host_.setInputDims(0, inputDims);
    setInputFrameData(&host_.input(0), isFrameLayout(c.layout) ? FRAMES_YES : FRAMES_NO);
    host_.input(0).complexSignal = c.complex ? CPLX_YES : CPLX_NO;
    host_.input(0).dataType = c.dataType;
    if (hasResetPort()) {
      host_.setInputDims(1, Dims::vector(1));
      host_.input(1).dataType = c.resetType;
      setInputFrameData(&host_.input(1), FRAMES_NO);
    }
    const bool oneElementOut = !c.running && isOneDimensional(c.layout);
    host_.setOutputDims(0, c.running       ? inputDims
                           : oneElementOut ? Dims::vector(1)
                                           : Dims::matrix(1, reducedColumns(c)));
    host_.output(0).dataType = c.dataType;
  }

  BlockConfig config_;
  ScriptedHost host_;
};

}  // namespace stats_test

#endif  // MELQUARVENT_TESTS_STATS_BLOCK_H
