// The progress line on a pseudo-terminal: plenvask-sim's standard error is
// the terminal, its input a pipe fed slowly enough that the run lasts more
// than a second.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"

namespace {

using plenvask::test::ScratchDir;

struct TerminalRun {
  std::string terminal;  // what the program wrote on its standard error
  int status = -1;
};

std::string stepLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += std::to_string(i % 7) + "\n";
  return lines;
}

long lineCount(const std::string& text) {
  return std::count(text.begin(), text.end(), '\n');
}

// Runs the program with standard error on a pseudo-terminal, standard output
// into .stdout, and standard input from a pipe that gets some steps, then
// after a pause more.
TerminalRun runOnTerminal(std::vector<std::string> args, const ScratchDir& dir) {
  args.insert(args.begin(), PLENVASK_SIM_PATH);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string outPath = (dir.path() / ".stdout").string();
  int feed[2];
  if (pipe(feed) != 0) return {};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    dup2(feed[0], STDIN_FILENO);
    close(feed[0]);
    close(feed[1]);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(feed[0]);
  TerminalRun run;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(master, buffer, sizeof buffer)) > 0) run.terminal.append(buffer, got);
  });
  const std::string first = stepLines(10), second = stepLines(200);
  EXPECT_EQ(write(feed[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // The pause counts from when the run has begun: its first steps are out.
  for (int wait = 0; wait < 6000 && lineCount(dir.read(".stdout")) < 10; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_EQ(write(feed[1], second.data(), second.size()), static_cast<ssize_t>(second.size()));
  close(feed[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  reader.join();
  close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ProgressLine, AppearsOnATerminalAfterASecondAndIsClearedAtTheEnd) {
  const ScratchDir dir;
  const TerminalRun run = runOnTerminal({"--input", "-", "--running", "1"}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.terminal.rfind("\rplenvask-sim: 64 steps, ", 0), 0u) << run.terminal;
  EXPECT_NE(run.terminal.find(" steps/s\x1b[K"), std::string::npos) << run.terminal;
  EXPECT_TRUE(run.terminal.ends_with("\r\x1b[K")) << run.terminal;
  // The output itself is untouched: one line a step.
  EXPECT_EQ(lineCount(dir.read(".stdout")), 210);
}

TEST(ProgressLine, NoProgressKeepsTheTerminalQuiet) {
  const ScratchDir dir;
  const TerminalRun run = runOnTerminal({"--input", "-", "--running", "1", "--no-progress"}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.terminal, "");
}

}  // namespace
