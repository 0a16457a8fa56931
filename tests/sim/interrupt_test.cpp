// plenvask-sim stopped by SIGINT, SIGTERM or SIGHUP in the middle of a run:
// every complete step line is written, none is cut, and the program says
// where it stopped and exits with 128 + the signal's number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "program_process.h"

namespace {

using plenvask::test::ScratchDir;

struct InterruptCase {
  const char* label;
  int signal;
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
  *os << c.label;
}

// Waits until the reader has taken everything written to the pipe.
void waitUntilDrained(int fd) {
  for (int i = 0; i < 6000; ++i) {
    int unread = 0;
    if (ioctl(fd, FIONREAD, &unread) == 0 && unread == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Waits until the process is blocked in read(2): with the pipe drained, it
// has run every complete step and waits for the rest of the last line.
bool waitUntilBlockedInRead(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  for (int i = 0; i < 6000; ++i) {
    std::ifstream syscall(path);
    std::string number;
    if (syscall >> number && number == "0") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class Interrupt : public testing::TestWithParam<InterruptCase> {};

// What a non-running run on steps of two values notes first.
const std::string ROW_NOTE =
    "plenvask-sim: warning: non-running mode gave the variance of each step's 2 values, one row "
    "of the input each; for each column's variance over all rows, give --running 1 --last\n";

TEST_P(Interrupt, WritesEveryCompleteLineAndExitsWith128PlusTheSignal) {
  const ScratchDir dir;
  const std::string pipePath = (dir.path() / "in").string();
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  const pid_t pid =
      plenvask::test::startProgram({"--input", "in", "--output", "out.txt"}, dir, "/dev/null");
  ASSERT_GT(pid, 0);
  const int pipe = open(pipePath.c_str(), O_WRONLY);
  ASSERT_GE(pipe, 0);
  // 1000 steps, then the start of a step that the signal cuts off.
  std::string steps;
  for (int i = 0; i < 1000; ++i) steps += "1 2\n";
  steps += "3 4";
  ASSERT_EQ(write(pipe, steps.data(), steps.size()), static_cast<ssize_t>(steps.size()));
  waitUntilDrained(pipe);
  EXPECT_TRUE(waitUntilBlockedInRead(pid));
  kill(pid, GetParam().signal);
  const plenvask::test::ProcessEnd end = plenvask::test::waitForEnd(pid);
  close(pipe);

  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.status, 128 + GetParam().signal);
  // The buffered lines are all written; the cut step is not run.
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "0.5\n";
  EXPECT_EQ(dir.read("out.txt"), expected);
  EXPECT_EQ(dir.read(".stderr"), ROW_NOTE + "plenvask-sim: interrupted after step 1000\n");
}

// The state saved after an interrupt is that of the last whole step: a run
// continued from it gives the step after it as one run gives it.
TEST(InterruptSavingState, SavesTheLastWholeStep) {
  const ScratchDir dir;
  const std::string pipePath = (dir.path() / "in").string();
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  const pid_t pid = plenvask::test::startProgram(
      {"--input", "in", "--running", "1", "--output", "out.txt", "--save-state", "s"}, dir,
      "/dev/null");
  ASSERT_GT(pid, 0);
  const int pipe = open(pipePath.c_str(), O_WRONLY);
  ASSERT_GE(pipe, 0);
  std::string steps;
  for (int i = 0; i < 1000; ++i) steps += std::to_string(i % 7) + " 2\n";
  ASSERT_EQ(write(pipe, (steps + "3 4").data(), steps.size() + 3),
            static_cast<ssize_t>(steps.size() + 3));
  waitUntilDrained(pipe);
  EXPECT_TRUE(waitUntilBlockedInRead(pid));
  kill(pid, SIGINT);
  const plenvask::test::ProcessEnd end = plenvask::test::waitForEnd(pid);
  close(pipe);
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.status, 128 + SIGINT);

  dir.write("rest.txt", "3 4\n");
  dir.write("all.txt", steps + "3 4\n");
  const plenvask::test::ProgramRun resumed = plenvask::test::runProgram(
      PLENVASK_SIM_PATH, {"--input", "rest.txt", "--resume", "s", "--output-format", "csv"}, dir);
  const plenvask::test::ProgramRun whole = plenvask::test::runProgram(
      PLENVASK_SIM_PATH, {"--input", "all.txt", "--running", "1", "--last"}, dir);
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, "step,time,y1,y2\n1001,1000," + whole.out);
}

std::string caseName(const testing::TestParamInfo<InterruptCase>& tested) {
  return tested.param.label;
}

INSTANTIATE_TEST_SUITE_P(Program, Interrupt,
                         testing::Values(InterruptCase{"sigint", SIGINT},
                                         InterruptCase{"sigterm", SIGTERM},
                                         InterruptCase{"sighup", SIGHUP}),
                         caseName);

}  // namespace
