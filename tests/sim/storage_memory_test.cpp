// Storage that the host cannot get is the host's own error, saying what it
// tried to allocate, never an exception's raw name nor a block refusal.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "program_process.h"
#include "program_run.h"
#include "sim/base/errors.h"
#include "sim/engine/plugin_library.h"
#include "sim/engine/simulation.h"

namespace {

using plenvask::sim::ResourceError;

// The process's virtual memory in bytes, from /proc/self/status.
size_t virtualMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  return 0;
}

// In a child process: 256 MB more address space than it has, then a
// simulation whose data input alone needs 800 MB.
void startUnderAMemoryLimit() {
  const rlim_t limit = virtualMemory() + (rlim_t{256} << 20);
  const rlimit bound{limit, limit};
  if (setrlimit(RLIMIT_AS, &bound) != 0) std::exit(3);
  const plenvask::sim::PluginLibrary library(MELQUARVENT_MODULE_PATH);
  plenvask::sim::SimulationSetup setup;
  setup.params = {0, 0, 0};
  setup.dataDims = plenvask::kit::Dims::vector(100000000);
  plenvask::sim::Simulation simulation(library.entry(), library.name(), setup,
                                       [](long, const std::string&) {});
  simulation.initialise();
  simulation.propagate();
  simulation.declareWork();
  try {
    simulation.start();
  } catch (const ResourceError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    std::exit(0);
  }
  std::exit(1);
}

TEST(StorageMemory, AFailedAllocationSaysWhatItTriedToAllocate) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#endif
  if (std::getenv("VALGRIND_LAUNCHER") != nullptr)
    GTEST_SKIP() << "valgrind needs the address space itself";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 800000000 bytes of input and 8 of output.
  EXPECT_EXIT(startUnderAMemoryLimit(), testing::ExitedWithCode(0),
              "^cannot allocate 800000008 bytes for the block's signals and work vectors\n$");
}

// A file of two short lines for a wide input: refused at its first line,
// with no storage of a step's size taken before (a peak resident memory of
// the program within bound, as the system counts its children's).
struct ShortLinesCase {
  const char* name;
  std::vector<std::string> dims;
  const char* err;
  long boundKb;
};

class ShortLines : public testing::TestWithParam<ShortLinesCase> {};

TEST_P(ShortLines, AreReportedBeforeAnyStorageOfAStepIsTaken) {
  const plenvask::test::ScratchDir dir;
  dir.write("in.txt", "1 2\n3 4\n");
  std::vector<std::string> args = {"--input", "in.txt", "--running", "1"};
  args.insert(args.end(), GetParam().dims.begin(), GetParam().dims.end());
  const pid_t pid = plenvask::test::startProgram(args, dir, nullptr);
  ASSERT_GT(pid, 0);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(dir.read(".stderr"), GetParam().err);
  // The sanitizer's spawn forks, and the child's peak counts the test's own
  // memory from before it started the program; valgrind (whose preloaded
  // library a run under it has) counts its own.
#if !defined(__SANITIZE_ADDRESS__)
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload == nullptr || std::strstr(preload, "vgpreload") == nullptr) {
    EXPECT_LT(usage.ru_maxrss, GetParam().boundKb);
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    StorageMemory, ShortLines,
    testing::Values(
        // A step of 512 MB.
        ShortLinesCase{"Real8192x8192",
                       {"--dims", "8192,8192"},
                       "plenvask-sim: in.txt:1: expected 67108864 values, found 2\n",
                       200 << 10},
        // 4.3 GB, and 12.6 GB of storage.
        ShortLinesCase{"Complex16384x16384",
                       {"--dims", "16384,16384", "--complex"},
                       "plenvask-sim: in.txt:1: expected 268435456 values, found 2\n",
                       1 << 20}),
    [](const testing::TestParamInfo<ShortLinesCase>& p) { return p.param.name; });

}  // namespace
