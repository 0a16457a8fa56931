/*
 * Maps a benchmark case to a printable key, a block configuration and a block ready to step. The
 * parts meet in makeBlock, which builds the block from blockConfig and fills it from caseInput, so
 * an implementation fed from caseInput directly works on equal values.
 */
#include "bench_cases.h"

namespace bench {

std::string caseName(const Case& c) {
  const char* mode = c.mode == Mode::NonRunning      ? "NonRunning"
                     : c.mode == Mode::RunningSample ? "RunningSample"
                                                     : "RunningFrame";
  return std::string(mode) + (c.complex ? "/complex" : "/real") +
         (c.single ? "/single" : "/double") + (c.fcn == FCN_STD_DEV ? "/std" : "/var") + "/" +
         std::to_string(c.rows) + "x" + std::to_string(c.cols);
}

stats_test::BlockConfig blockConfig(const Case& c) {
  stats_test::BlockConfig config;
  // A single column is laid out as a vector in the other modes too: 1000000x1 gives Vector1D,
  // 64x64 gives Frame.
  config.layout = c.mode == Mode::RunningSample ? stats_test::Layout::Vector1D
                  : c.cols == 1                 ? stats_test::Layout::Vector1D
                                                : stats_test::Layout::Frame;
  config.rows = c.rows;
  config.cols = c.cols;
  config.complex = c.complex;
  config.running = c.running();
  config.fcn = c.fcn;
  config.dataType = c.single ? DTYPE_SINGLE : DTYPE_DOUBLE;
  return config;
}

std::vector<double> caseInput(const Case& c) {
  // Seeded afresh in each call, so equal value counts give equal sequences.
  std::mt19937_64 random(12345);
  std::normal_distribution<double> normal(3.0, 2.0);
  std::vector<double> values(c.values());
  for (double& v : values) v = normal(random);
  return values;
}

std::unique_ptr<stats_test::StatsBlock> makeBlock(const Case& c) {
  auto block = std::make_unique<stats_test::StatsBlock>(blockConfig(c));
  block->setInput(caseInput(c));
  return block;
}

}  // namespace bench
