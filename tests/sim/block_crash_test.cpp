// A block that ends the process in the middle of a call: plenvask-sim writes
// the complete step lines, says what the block was doing, and ends with the
// signal's status for a crash or with status 1 for an exit.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "program_process.h"

namespace {

using plenvask::test::ProcessEnd;
using plenvask::test::ScratchDir;

ProcessEnd runFaultyBlock(const char* block, const ScratchDir& dir) {
  dir.write("in.txt", "1 2\n1 2\n1 2\n1 2\n1 2\n");
  return plenvask::test::waitForEnd(plenvask::test::startProgram(
      {"--block", block, "--input", "in.txt", "--output", "out.txt"}, dir, "/dev/null"));
}

// What reached the file before the block died: the lines of the steps done
// that the output had written out, each whole. Lines still held for writing
// (text is formatted and written on a thread of its own) die with the process.
bool holdsWholeLinesOfTheFirstSteps(const std::string& output) {
  return output.empty() || output == "0.5\n" || output == "0.5\n0.5\n";
}

TEST(BlockCrash, IsReportedWithTheSignalFlagAndStepThenKillsTheProgram) {
  const ScratchDir dir;
  const ProcessEnd end = runFaultyBlock(FAULTY_CRASH_BLOCK, dir);
  EXPECT_FALSE(end.exited);
  EXPECT_EQ(end.signal, SIGSEGV);
  EXPECT_EQ(dir.read(".stderr"),
            "plenvask-sim: the block crashed with SIGSEGV (signal 11) while serving flag 104 at "
            "step 3\n");
  EXPECT_TRUE(holdsWholeLinesOfTheFirstSteps(dir.read("out.txt")));
}

TEST(BlockCrash, AnExitDuringACallEndsTheProgramWithStatus1AndAMessage) {
  const ScratchDir dir;
  const ProcessEnd end = runFaultyBlock(FAULTY_EXIT_BLOCK, dir);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(dir.read(".stderr"),
            "plenvask-sim: error: the block ended the process while serving flag 104 at step 3\n");
  EXPECT_TRUE(holdsWholeLinesOfTheFirstSteps(dir.read("out.txt")));
}

}  // namespace
